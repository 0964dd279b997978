// Blocking waits without the GIL, worker threads, the hand-off of work to the interface thread,
// and what worker threads do while the interpreter exits.
//
// At exit, the interpreter finalises while daemon threads (our workers) may still be waiting with
// the GIL released (du, mediainfo, a sleep). Up to CPython 3.13 a thread that re-takes the GIL
// then is ended with pthread_exit, a forced unwind; through C++ frames that meets noexcept
// destructors and catch (...) handlers, and std::terminate aborts the process. So an exit
// function (registered at the first module's import) marks the exit, and from then on
// ReleaseGil parks such a thread for good instead of re-taking the GIL (CPython 3.14 does the
// same itself). A thread between the check and the re-take is waited for by the exit function,
// with the GIL released, so none can be caught by the interpreter's own exit; so is a thread
// describing an error for Error::what() (noexcept: a thread ended inside it would abort), unless
// it is parked meanwhile. A thread ended inside Python's own waits (time.sleep called through
// the layer) still unwinds: the layer lets that unwind pass (guard, and no noexcept function on
// its way) and its destructors leave Python alone on it (detail::decref).
//
// The interface thread is the host's main loop. Workers never touch screens directly: they hand
// calls over with post_to_ui. A repeating host timer (enigma.eTimer, created on the interface
// thread) drains the hand-off queue while workers run, and stops once the last worker has ended
// and the queue is empty. This relies only on the host's timer, which every host family has.
#include "internal.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace py {

// ------------------------------------------------------------------------------ exit
namespace detail {

std::atomic<bool> exiting{false};

namespace {
std::mutex exit_mutex;
std::condition_variable exit_done;
// Threads past the exit check that will still touch Python: re-taking the GIL, or in a
// run_unless_exiting. The exit function waits for them.
int threads_past_the_check = 0;
thread_local int runs_under_way = 0;  // this thread's run_unless_exiting calls, counted above
std::thread::id finalising_thread;

Ref layer_globals() {
    static PyObject* g = nullptr;  // never released: lives as long as the process
    if (!g) g = dict({{"__name__", str("pyglue")}}).release();
    return Ref::borrow(g);
}

// The exit function: runs on the finalising thread, with the GIL, before the interpreter starts
// ending other threads.
void mark_exiting() {
    PyThreadState* state = PyEval_SaveThread();
    {
        std::unique_lock<std::mutex> lock(exit_mutex);
        finalising_thread = std::this_thread::get_id();
        exiting.store(true, std::memory_order_release);
        exit_done.wait(lock, [] { return threads_past_the_check == 0; });
    }
    PyEval_RestoreThread(state);
}

// The unwinder is linked into each module (static libgcc). A forced unwind is driven by the
// system's unwinder but runs our frames' clean-ups through our copy, whose register table is
// filled only when our copy has unwound once itself: one exception, thrown and caught here.
void prepare_unwinder() {
    try {
        throw 0;
    } catch (int) {
    }
}

[[noreturn]] void park_for_good() noexcept {
    for (;;) pause();
}
}  // namespace

bool is_finalising_thread() noexcept {
    return exiting.load(std::memory_order_acquire) && std::this_thread::get_id() == finalising_thread;
}

void restore_thread(PyThreadState* state) noexcept {
    {
        std::unique_lock<std::mutex> lock(exit_mutex);
        if (exiting.load(std::memory_order_relaxed) && std::this_thread::get_id() != finalising_thread) {
            // Its runs under way end here: the exit must not wait for them.
            threads_past_the_check -= runs_under_way;
            runs_under_way = 0;
            lock.unlock();
            exit_done.notify_all();
            park_for_good();
        }
        ++threads_past_the_check;
    }
    PyEval_RestoreThread(state);
    {
        std::lock_guard<std::mutex> lock(exit_mutex);
        --threads_past_the_check;
    }
    exit_done.notify_all();
}

bool run_unless_exiting(void (*f)(void*), void* arg) {
    if (is_finalising_thread()) {
        f(arg);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(exit_mutex);
        if (exiting.load(std::memory_order_relaxed)) return false;
        ++threads_past_the_check;
        ++runs_under_way;
    }
    // f's failures are C++ exceptions only (the exit waits for this run, so no forced unwind).
    auto count_down = [] {
        {
            std::lock_guard<std::mutex> lock(exit_mutex);
            --threads_past_the_check;
            --runs_under_way;
        }
        exit_done.notify_all();
    };
    try {
        f(arg);
    } catch (...) {
        count_down();
        throw;
    }
    count_down();
    return true;
}

void watch_interpreter_exit() {
    static bool registered = false;
    if (registered) return;
    prepare_unwinder();
    Ref hook = def(layer_globals(), "mark_exiting", "", [](Call&) {
        mark_exiting();
        return None();
    });
    import("atexit").call("register", hook);
    registered = true;
}

}  // namespace detail

void sleep_seconds(double seconds) {
    if (seconds <= 0) return;
    ReleaseGil nogil;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ------------------------------------------------------------------------------ hand-off
namespace {

// One piece of handed-over work: callable(*args), or a C++ function.
struct UiWork {
    Ref callable;
    std::vector<Ref> args;
    std::function<void()> work;
};

struct UiQueue {
    std::mutex mutex;
    std::deque<UiWork> items;
    int workers = 0;
    unsigned long ui_thread = 0;
    Ref timer;
    Ref drain_function;
};

// Never destroyed: it holds Python objects, which must not be released after the interpreter
// has finalised.
UiQueue& queue() {
    static UiQueue* q = new UiQueue();
    return *q;
}

void drain_queue();

// Starts the draining timer when it is not running. Interface thread only.
void ensure_pump() {
    UiQueue& q = queue();
    if (q.timer && q.timer.call("isActive").truthy()) return;
    if (!q.drain_function) {
        q.drain_function = def(detail::layer_globals(), "drain_ui_queue", "", [](Call&) -> Ref {
            drain_queue();
            return None();
        });
    }
    q.timer = import("enigma").attr("eTimer")();
    q.timer.attr("callback").call("append", q.drain_function);
    q.timer.call("start", 20, false);
}

// Reports the exception being handled as unraisable (sys.unraisablehook, by default printed with
// its traceback), naming `where`, and goes on. Unlike PyErr_Print it keeps nothing alive in
// sys.last_exc, and a SystemExit does not end the process. Not noexcept: the hook may release the
// GIL, and a thread ended there at exit must unwind through here (the callers let it pass).
void report_handled_exception(const Ref& where) {
    translate_current_exception();
    PyErr_WriteUnraisable(where.get());
}

void count_worker_end() {
    std::lock_guard<std::mutex> lock(queue().mutex);
    --queue().workers;
}

}  // namespace

namespace {
void hand_over(UiWork item) {
    UiQueue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.items.push_back(std::move(item));
    }
    if (q.ui_thread != 0 && PyThread_get_thread_ident() == q.ui_thread) ensure_pump();
}
}  // namespace

void post_to_ui(const Ref& callable, std::vector<Ref> args) { hand_over(UiWork{callable, std::move(args), {}}); }

void post_to_ui(std::function<void()> work) { hand_over(UiWork{Ref(), {}, std::move(work)}); }

namespace {
// Runs everything handed over so far; stops the timer once no worker is left and nothing waits.
void drain_queue() {
    UiQueue& q = queue();
    for (;;) {
        UiWork item;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (q.items.empty()) break;
            item = std::move(q.items.front());
            q.items.pop_front();
        }
        try {
            if (item.work)
                item.work();
            else
                item.callable.call_with(item.args, {});
        } catch (const abi::__forced_unwind&) {
            throw;
        } catch (...) {
            report_handled_exception(item.work ? q.drain_function : item.callable);
        }
    }
    bool idle;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        idle = q.workers == 0 && q.items.empty();
    }
    if (idle && q.timer) q.timer.call("stop");
}
}  // namespace

void detail::note_interface_thread() {
    UiQueue& q = queue();
    if (q.ui_thread == 0) q.ui_thread = PyThread_get_thread_ident();
}

Ref start_worker(const Ref& globals, const std::string& name, Body body) {
    UiQueue& q = queue();
    q.ui_thread = PyThread_get_thread_ident();
    auto shared_body = std::make_shared<Body>(std::move(body));
    Ref target = def(globals, name.empty() ? "worker" : name, "", [shared_body](Call& c) -> Ref {
        // Whatever the body does, it is one worker less when it ends: the hand-off timer stops
        // only once the count is back to zero.
        auto count_down = on_scope_exit(count_worker_end);
        try {
            (*shared_body)(c);
        } catch (const abi::__forced_unwind&) {
            throw;
        } catch (...) {
            Ref thread;
            try {
                thread = import("threading").attr("current_thread")();
            } catch (const Error&) {
                // reported without naming the thread
            }
            report_handled_exception(thread);
        }
        return None();
    });
    Ref thread_class = import("threading").attr("Thread");
    Ref thread = name.empty() ? thread_class(kw("target", target), kw("daemon", true))
                              : thread_class(kw("target", target), kw("name", name), kw("daemon", true));
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        ++q.workers;
    }
    auto never_started = on_scope_exit(count_worker_end);
    ensure_pump();
    thread.call("start");
    never_started.dismiss();  // the worker counts itself down from now on
    return thread;
}

}  // namespace py
