"""The runner's --seek and --translate, which call the subtitle seeker and the translator as
their hosts do: the README's sessions run as written and print what it shows, the sample
server's answers, a dead network, and bad input answered in one line."""
import importlib
import os
import re
import shlex
import subprocess

import pytest

from support.modules import REPO
from support.runner_process import RUN, env_for

SUBSECTION = "### Trying the seeker and the translator"


def run(tmp_path, args):
    return subprocess.run(args, cwd=REPO, env=env_for(tmp_path), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=60)


def readme_sessions():
    """(command line, shown output lines) of each `$ ` block of the README's subsection."""
    text = (REPO / "README.md").read_text()
    start = text.index(SUBSECTION)
    section = text[start:text.index("\n## ", start)]
    sessions, shown = [], None
    for line in section.splitlines():
        prompt = re.match(r"( {4,})\$ (.*)", line)
        if prompt:
            indent, shown = prompt.group(1), []
            sessions.append((prompt.group(2), shown))
        elif shown is not None and line.startswith(indent) and line.strip():
            shown.append(line[len(indent):])
        else:
            shown = None   # the output ends at the first blank or less indented line
    return sessions


def normalized(lines):
    """Lines with what differs from run to run made alike: the sample server's port and the
    name of the new folder in the temporary folder."""
    out = []
    for line in lines:
        line = re.sub(r"127\.0\.0\.1:\d+", "127.0.0.1:PORT", line)
        out.append(re.sub(r"(?:/[^\s'/]+)*/subtitles-\w+", "TMP/subtitles-X", line))
    return out


@pytest.mark.parametrize("command, shown", readme_sessions(), ids=lambda v: v if isinstance(v, str) else "")
def test_readme_sessions_print_what_the_readme_shows(tmp_path, command, shown):
    args = shlex.split(command)
    assert args[:2] == ["/usr/bin/python3", "standin/run.py"]
    proc = run(tmp_path, args)
    assert proc.returncode == 0 and proc.stderr == "", proc.stderr
    assert normalized(proc.stdout.splitlines()) == normalized(shown)
    saved = re.search(r"^  saved: (\S+) ", proc.stdout, re.M)
    if saved:
        # The downloaded file is the sample subtitle, in a new folder of the temporary folder.
        path = saved.group(1)
        assert os.path.dirname(os.path.dirname(path)) == str(tmp_path)
        assert "\nHarbour of Paper Boats\n" in open(path, encoding="utf-8").read()


def test_readme_shows_both_ways_in():
    commands = " ".join(command for command, _ in readme_sessions())
    assert "--seek" in commands and "--download" in commands and "--translate" in commands


@pytest.mark.parametrize("args, shown", [
    # The framework client's failure on a dead network: one line, and no folder made.
    (["--seek", "Harbour", "--download", "1"],
     ["[search_subtitles] title='Harbour' year='' lang1='English' lang2='' lang3=''",
      re.compile(r"  the search failed: \w*Error: .*127\.0\.0\.1', port=9\).*"),
      "  (--demo-web answers from a local sample server)"]),
    # A folder that does not exist: the seeker's own line of the failure, nothing saved.
    (["--demo-web", "--seek", "relay", "--lang", "French", "--download", "1", "--into", "{tmp}/missing"],
     ["[search_subtitles] title='relay' year='' lang1='French' lang2='' lang3=''",
      "  1 found:",
      re.compile(r"   1  French     The\.Quiet\.Relay\.2019\.fre  http://127\.0\.0\.1:\d+/subtitles/The\.Quiet\.Relay"
                 r"\.2019\.fre\.srt"),
      "[download_subtitles] pos=0 tmp_sub_dir='{tmp}/missing'",
      re.compile(r">>> ZEL:: ZELseeker/service\.abi3\.so <<< - Error: Unknown exception occurred - \[Errno 2\] No such "
                 r"file or directory: '{tmp}/missing/The\.Quiet\.Relay\.2019\.fre\.srt' for http://.*"),
      "  not saved (the seeker's line above says why), language ''"]),
], ids=["dead-network", "missing-folder"])
def test_failures_print_the_modules_own_answer(tmp_path, args, shown):
    tmp = str(tmp_path)
    proc = run(tmp_path, RUN + [a.replace("{tmp}", tmp) for a in args])
    assert proc.returncode == 0 and proc.stderr == "", proc.stderr
    lines = proc.stdout.splitlines()
    assert len(lines) == len(shown), proc.stdout
    for line, want in zip(lines, shown):
        if isinstance(want, str):
            assert line == want.replace("{tmp}", tmp)
        else:
            assert re.fullmatch(want.pattern.replace("{tmp}", re.escape(tmp)), line), line
    assert not any(name.startswith("subtitles-") for name in os.listdir(tmp_path))


@pytest.mark.parametrize("args, error", [
    (["--seek", "x", "--to", "de"], "--to does not go with --seek"),
    (["--translate", "x", "--year", "2011"], "--year does not go with --translate"),
    (["--seek", "x", "--translate", "y"], "--seek and --translate: give one of them"),
    (["--seek", "x", "down"], "--seek and --translate open no screen: they take no --screen, --arg, --left, "),
    (["--seek", "x", "--lang", "xx"], "--lang: unknown language xx (known: en English, de German, "),
    (["--seek", "x"] + ["--lang", "en"] * 4, "--lang: at most 3 languages"),
    (["--seek", "x", "--into", "/tmp"], "--into belongs to --download"),
    (["--demo-web", "--seek", "relay", "--download", "2"], "--download 2: the search found 1"),
])
def test_bad_input_is_one_line_and_exit_status_2(tmp_path, args, error):
    proc = run(tmp_path, RUN + args)
    assert proc.returncode == 2
    assert proc.stderr.startswith(error) and proc.stderr.count("\n") == 1, proc.stderr
    # Only a download past the results has called the module, for the search.
    assert proc.stdout.startswith("[search_subtitles]") if "--download" in args else proc.stdout == ""


@pytest.mark.parametrize("query, names", [
    ({"title": "harbour", "year": "2011", "languages": "eng,ger"},
     ["Harbour.of.Paper.Boats.2011.eng", "Harbour.of.Paper.Boats.2011.ger"]),
    ({"title": "Harbour", "year": "2012", "languages": "eng"}, []),
    ({"title": "relay", "languages": "spa,fre"}, ["The.Quiet.Relay.2019.fre"]),
    ({"title": "", "languages": "eng"}, []),
    ({"title": "lanterns", "year": "", "languages": ""},
     ["Lanterns.of.Bistra.2022." + code for code in ("eng", "ger", "fre", "hrv")]),
])
def test_sample_subtitle_search(query, names):
    from standin import demo_web
    found = demo_web.subtitle_search("http://h", query)
    assert [e["filename"] for e in found] == names
    for entry in found:
        assert entry["link"] == "http://h/subtitles/%s.srt" % entry["filename"]
        assert demo_web.subtitle_file(entry["filename"]).count(b" --> ") == 3
    assert demo_web.subtitle_file("Harbour.of.Paper.Boats.2011.spa") is None


def test_sample_translation_page_through_the_translator():
    from standin import demo_web
    core = importlib.import_module("Plugins.Extensions.DovrikZEL.gt.core")
    before = core.base_link
    web = demo_web.start()
    try:
        web.point_translator(core)
        # The page escapes the apostrophe as the service does; the translator decodes it.
        assert core.translate("Today", "en", "fr") == "aujourd'hui"
        # A long text goes in two halves, each answered on its own page.
        assert core.translate("a" * 5001, "en", "hr") == "[sample hr] %s [sample hr] %s" % ("a" * 2501, "a" * 2500)
        assert core.translate("Thank you") == "Thank you"   # "auto" as the target: English
    finally:
        web.stop()
    assert core.base_link == before
