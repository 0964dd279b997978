// Blocking waits without the GIL, worker threads, the hand-off of work to the interface thread,
// and what worker threads do while the interpreter exits.
//
// At exit, the interpreter finalises while daemon threads (our workers) may still be waiting with
// the GIL released (du, mediainfo, a sleep). Up to CPython 3.13 a thread that re-takes the GIL
// then is ended with pthread_exit, a forced unwind; through C++ frames that meets noexcept
// destructors and catch (...) handlers, and std::terminate aborts the process. So an exit
// function (registered at the first module's import) marks the exit, and from then on
// ReleaseGil parks such a thread for good instead of re-taking the GIL (CPython 3.14 does the
// same itself). A thread past the check that will still touch Python is waited for by the exit
// function, with the GIL released, so that the interpreter's own exit cannot end it inside a
// noexcept frame: one re-taking the GIL, one describing an error for Error::what(), and, while
// workers run, one other than the main thread releasing the last reference to an object, whose
// __del__ may wait (detail::decref; a thread of the program's own that is no worker is not
// watched, nor a worker's last steps after its body). The wait is bounded for the last two,
// which may wait on anything; a thread parked meanwhile is not waited for. A thread ended inside
// Python's own waits elsewhere (time.sleep called through the layer) still unwinds: the layer
// lets that unwind pass (guard, and no noexcept function on its way) and its destructors leave
// Python alone on it.
//
// The interface thread is the host's main loop. Workers never touch screens directly: they hand
// calls over with post_to_ui. A repeating host timer (enigma.eTimer, created on the interface
// thread) drains the hand-off queue while workers run, and stops once the last worker has ended
// and the queue is empty. This relies only on the host's timer, which every host family has.
#include "internal.h"

#include <pthread.h>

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
std::atomic<unsigned> decref_watch{0};

namespace {
std::mutex exit_mutex;
std::condition_variable exit_done;
// Threads past the exit check that will still touch Python: re-taking the GIL, describing an
// error (run_unless_exiting), or releasing the last reference to an object (decref_watched). The
// exit function waits for them.
std::atomic<int> threads_past_the_check{0};
// This thread's passes of the two kinds that may wait on the program (not the re-takes of the
// GIL): those that a park ends.
thread_local int passes_under_way = 0;
std::thread::id finalising_thread;
pthread_t main_thread{};  // threading.main_thread(), the thread that finalises: found when the
bool main_thread_known = false;  // first worker starts
// The reasons of decref_watch.
constexpr unsigned kWatchExit = 1, kWatchWorkers = 2;

// A release of the last reference or a description may wait on anything the program does (a
// lock that a parked thread holds): the exit waits up to this long for them, then goes on, and a
// thread ended inside one of them later aborts the process as before. A re-take of the GIL is
// done long before.
constexpr auto kLongestWaitAtExit = std::chrono::seconds(2);

Ref layer_globals() {
    static PyObject* g = nullptr;  // never released: lives as long as the process
    if (!g) g = dict({{"__name__", str("pyglue")}}).release();
    return Ref::borrow(g);
}

void notify_exit() {
    std::lock_guard<std::mutex> lock(exit_mutex);
    exit_done.notify_all();
}

// Counts this thread past the exit check; false (nothing counted) once the exit has begun.
bool pass_the_check() noexcept {
    threads_past_the_check.fetch_add(1);
    if (exiting.load()) {
        if (threads_past_the_check.fetch_sub(1) == 1) notify_exit();
        return false;
    }
    return true;
}

void end_the_pass() noexcept {
    if (threads_past_the_check.fetch_sub(1) == 1 && exiting.load()) notify_exit();
}

// The exit function: runs on the finalising thread, with the GIL, before the interpreter starts
// ending other threads.
void mark_exiting() {
    PyThreadState* state = PyEval_SaveThread();
    {
        std::unique_lock<std::mutex> lock(exit_mutex);
        finalising_thread = std::this_thread::get_id();
        decref_watch.fetch_or(kWatchExit);
        exiting.store(true);
        exit_done.wait_for(lock, kLongestWaitAtExit, [] { return threads_past_the_check.load() == 0; });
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

// The passes this thread had under way end here: the exit does not wait for them.
[[noreturn]] void park_for_good() noexcept {
    if (const int n = passes_under_way) {
        passes_under_way = 0;
        if (threads_past_the_check.fetch_sub(n) == n) notify_exit();
    }
    for (;;) pause();
}
}  // namespace

bool is_finalising_thread() noexcept {
    return exiting.load(std::memory_order_acquire) && std::this_thread::get_id() == finalising_thread;
}

void restore_thread(PyThreadState* state) noexcept {
    if (!pass_the_check()) {
        if (!is_finalising_thread()) park_for_good();
        PyEval_RestoreThread(state);
        return;
    }
    PyEval_RestoreThread(state);
    end_the_pass();
}

void decref_watched(PyObject* p) noexcept {
    if (exiting.load()) {
        if (is_finalising_thread()) Py_DECREF(p);
        return;  // left alone, as every reference such a thread drops from now on
    }
    // Only the last reference runs code; the main thread finalises, so nothing ends it on the way.
    if (Py_REFCNT(p) > 1 || (main_thread_known && pthread_equal(pthread_self(), main_thread))) {
        Py_DECREF(p);
        return;
    }
    if (!pass_the_check()) {
        if (is_finalising_thread()) Py_DECREF(p);
        return;
    }
    ++passes_under_way;
    Py_DECREF(p);
    --passes_under_way;
    end_the_pass();
}

bool run_unless_exiting(void (*f)(void*), void* arg) {
    if (is_finalising_thread()) {
        f(arg);
        return true;
    }
    if (!pass_the_check()) return false;
    ++passes_under_way;
    // f's failures are C++ exceptions only (the exit waits for this run, so no forced unwind).
    try {
        f(arg);
    } catch (...) {
        --passes_under_way;
        end_the_pass();
        throw;
    }
    --passes_under_way;
    end_the_pass();
    return true;
}

// Python's thread identifier is the pthread_t of the thread.
void note_main_thread(const Ref& threading) {
    if (main_thread_known) return;
    const unsigned long ident = PyLong_AsUnsignedLong(threading.call("main_thread").attr("ident").get());
    if (PyErr_Occurred()) throw_pending();
    main_thread = static_cast<pthread_t>(ident);
    main_thread_known = true;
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

// While workers run, their release of a last reference is watched (see decref_watched).
void count_worker_end() {
    std::lock_guard<std::mutex> lock(queue().mutex);
    if (--queue().workers == 0) detail::decref_watch.fetch_and(~detail::kWatchWorkers);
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
    Ref threading = import("threading");
    detail::note_main_thread(threading);
    Ref thread_class = threading.attr("Thread");
    Ref thread = name.empty() ? thread_class(kw("target", target), kw("daemon", true))
                              : thread_class(kw("target", target), kw("name", name), kw("daemon", true));
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (++q.workers == 1) detail::decref_watch.fetch_or(detail::kWatchWorkers);
    }
    auto never_started = on_scope_exit(count_worker_end);
    ensure_pump();
    thread.call("start");
    never_started.dismiss();  // the worker counts itself down from now on
    return thread;
}

}  // namespace py
