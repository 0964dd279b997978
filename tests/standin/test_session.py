"""Session ordering, key routing and timers of the stand-in host."""
import time

import pytest

import standin
from Components.ActionMap import ActionMap, NumberActionMap
from Components.Label import Label
from Screens.Screen import Screen
from enigma import eTimer

log = []


class Probe(Screen):
    skin = """<screen name="Probe" position="center,center" size="800,600" title="Probe">
        <widget name="text" position="10,20" size="300,40" font="Regular;30" />
    </screen>"""

    def __init__(self, session, tag="p", prio=0):
        Screen.__init__(self, session)
        self.tag = tag
        self["text"] = Label(tag)
        self["actions"] = ActionMap(["OkCancelActions"], {"ok": self.ok, "cancel": self.close}, prio)
        for hook in ("onLayoutFinish", "onExecBegin", "onShown", "onShow", "onHide", "onClose"):
            getattr(self, hook).append(lambda hook=hook: log.append((tag, hook)))

    def ok(self):
        log.append((self.tag, "ok"))


@pytest.fixture(autouse=True)
def clear_log():
    log.clear()


def test_open_runs_layout_then_exec_then_show(host):
    p = host.open(Probe, "a")
    assert log == [("a", "onLayoutFinish"), ("a", "onExecBegin"), ("a", "onShown"), ("a", "onShow")]
    assert p["text"].instance.position().x() == 10 and p["text"].instance.size().width() == 300
    assert p.instance.position().x() == (1920 - 800) // 2
    assert host.texts(p)["Title"] == "Probe"


def test_close_callback_runs_on_next_turn_after_parent_is_back(host):
    a = host.open(Probe, "a")
    b = host.session.openWithCallback(lambda *r: log.append(("cb", r, host.current is a, a.execing)), Probe, "b")
    log.clear()
    b.close(1, 2)
    assert host.current is b and ("cb", (1, 2), True, True) not in log
    assert ("b", "onHide") in log
    host.run_pending()
    assert b.__dict__ == {} and len(b) == 0
    assert log[-1] == ("cb", (1, 2), True, True)
    assert log.index(("b", "onClose")) < log.index(("a", "onExecBegin")) < log.index(("a", "onShow"))


def test_close_inside_constructor_is_deferred_to_exec(host):
    class Quick(Probe):
        def __init__(self, session):
            Probe.__init__(self, session, "q")
            self.close("early")

    a = host.open(Probe, "a")
    got = []
    host.session.openWithCallback(got.append, Quick)
    host.run_pending()
    assert got == ["early"] and host.current is a


def test_modal_open_needs_a_modal_screen(host):
    a = host.open(Probe, "a")
    b = host.session.open(Probe, "b")
    b.close()
    # between close and the delay timer the session is not in exec
    with pytest.raises(RuntimeError, match="modal open allowed only from a modal screen"):
        host.session.open(Probe, "c")
    host.run_pending()
    assert host.current is a


def test_instantiated_dialog_keys_stay_unbound_until_exec_begin(host):
    host.open(Probe, "a")
    d = host.session.instantiateDialog(Probe, "d", -5)
    assert d.instance is not None and not d.execing
    log.clear()
    host.press("ok")
    assert log == [("a", "ok")]
    d["actions"].execBegin()
    host.press("ok")
    assert log[-1] == ("d", "ok")
    host.session.deleteDialog(d)
    assert d.__dict__ == {}


def test_key_routing_order(host):
    a = host.open(Probe, "a")
    low = NumberActionMap(["NumberActions", "OkCancelActions"], {"ok": lambda: log.append("low-ok"), "5": lambda n: log.append(n)}, -1)
    low.execBegin()
    declines = ActionMap(["OkCancelActions"], {"ok": lambda: 0}, -2)
    declines.execBegin()
    log.clear()
    assert host.press("ok") and log == ["low-ok"]   # -2 declined (returned 0), -1 took it
    low.setEnabled(False)
    assert host.press("ok") and log[-1] == ("a", "ok")
    assert host.press("5") is False                 # nobody binds NumberActions now
    low.setEnabled(True)
    assert host.press("5") and log[-1] == 5
    assert host.press("left") is False              # no bound context knows "left"


def test_equal_prio_latest_bound_first(host):
    host.open(Probe, "a")
    first = ActionMap(["OkCancelActions"], {"ok": lambda: log.append("first")}, 0)
    second = ActionMap(["OkCancelActions"], {"ok": lambda: log.append("second")}, 0)
    first.execBegin()
    second.execBegin()
    log.clear()
    host.press("ok")
    assert log == ["second"]


def test_undefined_actions_are_only_printed(host, capsys):
    ActionMap(["OkCancelActions"], {"ok": lambda: 0, "nosuch": lambda: 0})
    assert "Undefined action(s) 'nosuch'" in capsys.readouterr().out


def test_timers_fire_in_due_order_ties_in_start_order(host):
    fired = []
    timers = []
    for name, ms in (("b", 30), ("a", 10), ("c", 30), ("z", 0)):
        t = eTimer()
        t.callback.append(lambda name=name: fired.append(name))
        t.start(ms, True)
        timers.append(t)
    host.advance(0.05)
    assert fired == ["z", "a", "b", "c"]


def test_repeating_timer_and_stop(host):
    fired = []
    t = eTimer()
    t.timeout.get().append(lambda: fired.append(1))
    t.start(100)
    host.advance(0.35)
    assert len(fired) == 3 and t.isActive()
    t.stop()
    host.advance(1)
    assert len(fired) == 3 and not t.isActive()


def test_advance_stops_the_clock_while_callbacks_run(host):
    # A callback that takes real time (as under emulation) and re-arms its timer: each new
    # timer counts from the loop time at which the callback fired, not from the real time after it.
    fired = []
    t = eTimer()

    def tick():
        fired.append(1)
        time.sleep(0.03)
        t.start(80, True)

    t.callback.append(tick)
    t.start(80, True)
    host.advance(0.81)
    assert len(fired) == 10


def test_timer_has_no_connect_unless_switched_on(host):
    t = eTimer()
    with pytest.raises(AttributeError):
        t.timeout.connect(lambda: None)
    standin.set_timer_connect(True)
    fired = []
    conn = t.timeout.connect(lambda: fired.append(1))
    t.start(0, True)
    host.run_pending()
    assert fired == [1] and conn is not None


def test_worker_threads_hand_calls_to_the_loop(host):
    import threading
    seen = []
    th = threading.Thread(target=lambda: standin.call_from_thread(lambda: seen.append(threading.current_thread())))
    th.start()
    th.join()
    assert seen == []
    host.run_until(lambda: seen)
    assert seen == [threading.current_thread()]
    with pytest.raises(TimeoutError):
        host.run_until(lambda: False, timeout=0.05)
