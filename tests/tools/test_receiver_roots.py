"""tools/receiver/make-root, run from a copy of the tools (its roots and logs then go under that
copy's build-receiver/) with a stand-in mmdebstrap on PATH: the stages it says, its log, a root
for headers made usable, reuse, failure; and the root for each architecture as a dry run."""
import os
import shutil
import subprocess

import pytest

from support.modules import REPO

needs_root = pytest.mark.skipif(os.geteuid() != 0, reason="make-root runs as root")

# Prints stage lines among other output, makes a root with a merged /usr's folders, keeps its
# arguments: mmdebstrap OPTIONS... SUITE ROOT SOURCE.
FAKE_MMDEBSTRAP = """#!/bin/sh
root=$5
echo "I: automatically chosen mode: root" >&2
echo "Get:1 http://mirror trixie InRelease"
echo "I: extracting archives..." >&2
mkdir -p "$root/usr/lib" "$root/usr/bin"
echo "$*" > "$root/arguments"
[ -z "$FAKE_FAIL" ] || { echo "E: the mirror answered 404" >&2; exit 1; }
"""


@pytest.fixture
def tools(tmp_path):
    checkout = tmp_path / "checkout"
    shutil.copytree(REPO / "tools" / "receiver", checkout / "tools" / "receiver")
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "mmdebstrap").write_text(FAKE_MMDEBSTRAP)
    (bin_dir / "mmdebstrap").chmod(0o755)
    return checkout, bin_dir


def make_root(tools, *args, fail=False):
    checkout, bin_dir = tools
    env = {**os.environ, "PATH": "%s:%s" % (bin_dir, os.environ["PATH"])}
    if fail:
        env["FAKE_FAIL"] = "1"
    return subprocess.run([str(checkout / "tools/receiver/make-root"), *args], env=env,
                          capture_output=True, text=True, timeout=120)


@needs_root
def test_a_root_for_headers_says_its_stages_and_is_reused(tools):
    checkout, _ = tools
    work = checkout / "build-receiver"
    root, log = work / "roots/armhf-headers", work / "logs/root-armhf-headers.log"
    proc = make_root(tools, "armhf", "--headers")
    assert proc.returncode == 0, proc.stdout + proc.stderr
    lines = proc.stdout.splitlines()
    assert lines[:3] == [
        "armhf-headers: making the Debian trixie root in %s (a few minutes the first time; log: %s)" % (root, log),
        "armhf-headers:   automatically chosen mode: root",
        "armhf-headers:   extracting archives...",
    ]
    assert lines[3].startswith("armhf-headers: trixie root made in ") and len(lines) == 4
    assert "Get:1 http://mirror trixie InRelease" in log.read_text()
    assert (root / "arguments").read_text().split()[:4] == [
        "--variant=extract", "--architectures=armhf", "--include=python3-dev", "trixie"]
    # Unpacked only: the loader's folder is reached as a merged /usr has it.
    assert os.readlink(root / "lib") == "usr/lib" and os.readlink(root / "bin") == "usr/bin"
    assert not os.path.lexists(root / "sbin")

    (root / "arguments").unlink()
    again = make_root(tools, "armhf", "--headers")
    assert again.returncode == 0 and "reused" in again.stdout and not (root / "arguments").exists()


@needs_root
def test_a_failed_root_names_its_log_and_is_not_taken_for_made(tools):
    checkout, _ = tools
    proc = make_root(tools, "amd64", fail=True)
    log = checkout / "build-receiver/logs/root-amd64.log"
    assert proc.returncode == 1
    assert proc.stderr.endswith("amd64: making the root failed (log: %s)\n" % log)
    assert "E: the mirror answered 404" in proc.stdout      # the log's end, shown
    assert not (checkout / "build-receiver/roots/amd64/.zel-root").exists()


@pytest.mark.parametrize("arch, suite, emulated", [
    ("amd64", "trixie", False), ("armhf", "trixie", True), ("arm64", "trixie", True), ("mipsel", "bookworm", True)])
def test_each_architecture_has_its_root(tools, arch, suite, emulated):
    checkout, _ = tools
    proc = make_root(tools, arch, "--fresh", "--dry-run")
    assert proc.returncode == 0, proc.stderr
    intro, command = proc.stdout.splitlines()
    assert intro.startswith("%s: making the Debian %s root in %s/build-receiver/roots/%s" % (arch, suite, checkout, arch))
    words = command.split()
    assert words[:2] == [arch + ":", "would"]
    assert ("--architectures=%s" % arch) in words and suite in words
    assert (words[3:5] == [str(checkout / "tools/receiver/emulate"), arch]) == emulated
    assert not (checkout / "build-receiver").exists()


@pytest.mark.parametrize("tool, args", [
    ("make-root", ["sparc"]), ("make-root", []), ("make-root", ["armhf", "--fast"]),
    ("test", ["sparc"]), ("test", ["armhf", "--headers"]),
    ("cross-build", ["amd64", "root", "build"]), ("cross-build", ["arm64", "root"]),
    ("emulate", ["amd64", "true"]), ("emulate", ["arm64"]),
])
def test_a_bad_command_line_is_its_usage(tool, args):
    proc = subprocess.run([str(REPO / "tools/receiver" / tool), *args], capture_output=True, text=True, timeout=60)
    assert proc.returncode == 1 and proc.stderr.startswith("usage: ") and proc.stdout == "", proc.stderr
