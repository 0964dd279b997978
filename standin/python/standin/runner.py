"""Command-line runner: opens a screen in the stand-in host and takes action names.

    python3 standin/run.py --screen Plugins.SystemPlugins.FileManagerZEL.main:ZELmain \\
        --left /some/dir --right /other/dir [--module-root build-x/python] [down ok menu ...]

Actions come from the command line, else one or more per line on standard input ("wait 1.5"
runs the loop for 1.5 s; "quit" ends). After each action the screen's widget texts and the shown
overlays are printed."""
import argparse
import importlib
import os
import sys


def _setup_path(module_root):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if here not in sys.path:
        sys.path.insert(0, here)
    if module_root and module_root not in sys.path:
        sys.path.insert(1, module_root)


def describe(screen, standin):
    lines = []
    if screen is None or not screen.__dict__:
        return "  (no screen)"
    lines.append("[%s]" % screen.__class__.__name__)
    for name, text in sorted(standin.texts(screen).items()):
        lines.append("  %-16s %s" % (name + ":", text.replace("\n", "\\n")))
    for name, comp in screen.items():
        rows = getattr(comp, "standin_rows", None)
        if rows:
            cur = comp.getSelectionIndex()
            lines.append("  %s rows: %s" % (name, " | ".join(("> " if i == cur else "") + r for i, r in enumerate(rows()))))
    for d in standin.shown_overlays():
        lines.append("  overlay %s: %s" % (d.__class__.__name__, "; ".join(
            "%s=%s" % (k, v.replace("\n", "\\n")) for k, v in sorted(standin.texts(d).items()) if v)))
    return "\n".join(lines)


def main(argv=None):
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--screen", default="Plugins.SystemPlugins.FileManagerZEL.main:ZELmain")
    ap.add_argument("--left")
    ap.add_argument("--right")
    ap.add_argument("--module-root", default=os.environ.get("ZEL_MODULE_ROOT", os.path.join(repo, "build", "python")))
    ap.add_argument("--demo-web", action="store_true", help="sample web answers for the movie screens")
    ap.add_argument("actions", nargs="*")
    args = ap.parse_args(argv)
    _setup_path(os.path.abspath(args.module_root))
    import standin
    session = standin.reset()
    from Components.config import config
    if args.left or args.right:
        importlib.import_module("Plugins.SystemPlugins.FileManagerZEL.settings")
        fm = config.plugins.filemanagerzel
        if args.left:
            fm.LeftPath.value = os.path.abspath(args.left).rstrip("/") + "/"
        if args.right:
            fm.RightPath.value = os.path.abspath(args.right).rstrip("/") + "/"
    if args.demo_web:
        importlib.import_module("standin.demo_web").start_for_movie_module()
    modname, _, clsname = args.screen.partition(":")
    cls = getattr(importlib.import_module(modname), clsname)
    session.open(cls)
    standin.run_pending()
    print(describe(session.current_dialog, standin))

    def actions():
        if args.actions:
            yield from args.actions
            return
        for line in sys.stdin:
            for word in line.split() if not line.startswith(("wait", "shot")) else [line.strip()]:
                yield word

    for a in actions():
        if a == "quit":
            break
        if a.startswith("shot"):
            print("-- shot %s" % importlib.import_module("standin.screen_shot").draw(a[4:].strip() or "shot.png"))
            continue
        if a.startswith("wait"):
            standin.run(float(a.split()[1]) if " " in a else 1.0)
            print("-- waited")
        else:
            handled = standin.press(a)
            standin.run(0.05)
            print("-- %s%s" % (a, "" if handled else " (not handled)"))
        print(describe(session.current_dialog, standin))
    return 0


if __name__ == "__main__":
    sys.exit(main())
