"""ZELmain.writeNivrarCloud (the cloud-remotes file) and ZELmain._ensure_rclone_fuse."""
import os
import textwrap

import pytest

import standin
from support.modules import MODULE_ROOT
from support.recorders import FileModes


def expected_text(host_name, version):
    images = "https://%s:443/OU/images/%s/" % (host_name, version)
    plugins = "https://%s:443/OU/images/Plugins/" % host_name
    lines = [
        "[Nivra Images]", "type = http", "host = " + images, "port = 443", "rw = no",
        "path = /OU/images/6.5/", "user = ", "pass = ", "url = " + images, "vendor = other",
        "protocol = Web server directory (HTTPS)", "",
        "[Nivra Plugins]", "type = http", "host = " + plugins, "port = 443", "rw = no",
        "path = /OU/images/Plugins/", "user = ", "pass = ", "url = " + plugins, "vendor = other",
        "protocol = Web server directory (HTTPS)", "", " ",
    ]
    return "\n".join(lines)


def test_write_replaces_other_remotes_with_the_two_server_remotes(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "rclone.conf"
    conf.write_text("[mine]\ntype = sftp\nhost = 10.0.0.2\nvendor = other\n\n[other]\ntype = ftp\n")
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    monkeypatch.setattr(main, "_IMAGE_SERVER_HOST", "images.test.lan", raising=False)
    standin.set_image_version("7.0")
    screen.writeNivrarCloud()
    text = conf.read_text()
    assert text == expected_text("images.test.lan", "7.0")
    assert text.endswith("\n\n ")
    assert sorted(os.listdir(tmp_path)) == ["left", "rclone.conf", "right"]  # no temporary file left
    # The INI reader of the module reads it back as the two remotes.
    from configparser import ConfigParser
    ini = ConfigParser()
    ini.read(str(conf))
    assert ini.sections() == ["Nivra Images", "Nivra Plugins"]
    assert ini["Nivra Images"]["url"] == "https://images.test.lan:443/OU/images/7.0/"


def test_default_server_host_is_the_build_setting(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "rclone.conf"
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    if hasattr(main, "_IMAGE_SERVER_HOST"):
        monkeypatch.delattr(main, "_IMAGE_SERVER_HOST")
    standin.set_image_version("6.5")
    screen.writeNivrarCloud()
    host_line = conf.read_text().splitlines()[2]
    assert host_line.startswith("host = https://") and host_line.endswith(":443/OU/images/6.5/")
    built_host = host_line[len("host = https://"):-len(":443/OU/images/6.5/")]
    assert built_host and "/" not in built_host
    assert conf.read_text() == expected_text(built_host, "6.5")
    # It is the host chosen in the build's settings.
    cache = MODULE_ROOT.parent / "CMakeCache.txt"
    if cache.exists():
        setting = [line.split("=", 1)[1] for line in cache.read_text().splitlines()
                   if line.startswith("ZEL_IMAGE_SERVER_HOST:")]
        assert setting == [built_host]


def test_write_makes_the_missing_folder_chain(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "etc" / "rclone" / "rclone.conf"
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    standin.set_image_version("7.1")
    screen.writeNivrarCloud()
    assert conf.is_file()
    assert "host = " in conf.read_text() and ":443/OU/images/7.1/" in conf.read_text()


def test_folder_chain_blocked_by_a_file_is_quiet_and_the_write_error_reaches_the_caller(
        screen, main, tmp_path, monkeypatch, capsys):
    (tmp_path / "etc").write_text("a file where a folder should be")
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(tmp_path / "etc" / "rclone" / "rclone.conf"))
    with pytest.raises(OSError):
        screen.writeNivrarCloud()
    assert capsys.readouterr().out == ""
    assert (tmp_path / "etc").read_text() == "a file where a folder should be"


def test_new_file_gets_the_permissions_of_the_umask_and_the_umask_stays(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "rclone.conf"
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    saved = os.umask(0o027)
    try:
        screen.writeNivrarCloud()
        assert os.umask(0o027) == 0o027
    finally:
        os.umask(saved)
    assert conf.stat().st_mode & 0o777 == 0o640


def test_write_keeps_the_permissions_of_the_file_it_replaces(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "rclone.conf"
    conf.write_text("[old]\n")
    conf.chmod(0o600)
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    screen.writeNivrarCloud()
    assert conf.stat().st_mode & 0o777 == 0o600


def test_umask_is_learnt_where_the_kernel_does_not_show_it(run_isolated, tmp_path):
    # Older kernels have no "Umask:" line in /proc/self/status.
    status = tmp_path / "status"
    status.write_text("Name:\tpython3\nState:\tR (running)\n")
    conf = tmp_path / "conf" / "rclone.conf"
    conf.parent.mkdir()
    code = textwrap.dedent("""
        import os
        from support.file_manager import open_in_child
        main, screen = open_in_child(%(d)r, %(conf)r)
        os.umask(0o027)
        screen.writeNivrarCloud()
        print(oct(os.stat(%(conf)r).st_mode & 0o777), os.listdir(os.path.dirname(%(conf)r)))
    """) % {"d": str(tmp_path) + "/", "conf": str(conf)}
    r = run_isolated(code, binds={"/proc/self/status": str(status)})
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip().splitlines()[-1] == "0o640 ['rclone.conf']"


@pytest.mark.parametrize("old_mode, final_mode", [(0o600, 0o600), (0o640, 0o640), (None, 0o644)])
def test_temporary_file_is_private_until_it_has_the_final_mode(screen, main, tmp_path, monkeypatch, old_mode,
                                                               final_mode):
    conf = tmp_path / "rclone.conf"
    if old_mode is not None:
        conf.write_text("[mine]\ntype = sftp\npass = secret\n")
        conf.chmod(old_mode)
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))
    saved = os.umask(0o022)
    try:
        modes = FileModes(monkeypatch)
        screen.writeNivrarCloud()
    finally:
        os.umask(saved)
    assert [mode for _, mode in modes.created] == [0o600]      # readable by its owner only
    assert modes.renamed == [(str(conf), final_mode)]            # its final mode before the rename
    assert conf.stat().st_mode & 0o777 == final_mode


def test_write_through_a_link_replaces_the_linked_file(screen, main, tmp_path, monkeypatch):
    real = tmp_path / "real.conf"
    real.write_text("[old]\n")
    link = tmp_path / "rclone.conf"
    link.symlink_to(real)
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(link))
    screen.writeNivrarCloud()
    assert link.is_symlink()
    assert real.read_text().startswith("[Nivra Images]\n")


def test_failed_image_query_reaches_the_caller_and_leaves_the_file(screen, main, tmp_path, monkeypatch):
    conf = tmp_path / "rclone.conf"
    conf.write_text("[mine]\n")
    monkeypatch.setattr(main, "_RCLONE_CONFIG", str(conf))

    class Broken:
        @staticmethod
        def getImageVersion():
            raise RuntimeError("no image information")

    monkeypatch.setattr(main, "boxbranding", Broken)
    with pytest.raises(RuntimeError, match="no image information"):
        screen.writeNivrarCloud()
    assert conf.read_text() == "[mine]\n"


def test_failed_write_leaves_the_old_file_whole(run_fresh, tmp_path):
    # The file-size limit lets only 100 bytes be written: the write fails half-way.
    conf = tmp_path / "rclone.conf"
    old = "[mine]\ntype = sftp\n" + "x = %s\n" % ("y" * 300)
    conf.write_text(old)
    code = textwrap.dedent("""
        import resource
        from support.file_manager import open_in_child
        main, screen = open_in_child(%(d)r, %(conf)r)
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY))
        try:
            screen.writeNivrarCloud()
        except OSError as e:
            print("raised", e.errno)
        else:
            print("no error")
    """) % {"d": str(tmp_path) + "/", "conf": str(conf)}
    r = run_fresh(code)
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip().splitlines()[-1] == "raised 27"  # EFBIG
    assert conf.read_text() == old
    assert os.listdir(tmp_path) == ["rclone.conf"]


# ------------------------------------------------------------------------ _ensure_rclone_fuse

FUSE_CHECK = textwrap.dedent("""
    import os, subprocess, sys, standin
    # Everything below may write into /usr/bin: only ever into the private overlay of this
    # mount namespace, never into the machine's own folder.
    if not os.path.ismount("/usr/bin"):
        sys.exit("no private overlay on /usr/bin")
    %(prepare)s
    session = standin.reset()
    from Plugins.SystemPlugins.FileManagerZEL import main
    from Components.config import config
    config.plugins.filemanagerzel.LeftPath.value = "/tmp/"
    config.plugins.filemanagerzel.RightPath.value = "/tmp/"
    screen = session.open(main.ZELmain)
    print("opened", session.current_dialog is screen)
    link = "/usr/bin/fusermount3"
    print("link", os.readlink(link) if os.path.islink(link) else ("file" if os.path.exists(link) else "none"))
""")


def fuse_run(run_isolated, tmp_path, binds, prepare=""):
    program = tmp_path / "program"
    program.write_text("#!/bin/sh\n")
    real_binds = {target: (program if source == "file" else source) for target, source in binds.items()}
    r = run_isolated(FUSE_CHECK % {"prepare": prepare}, binds=real_binds)
    assert r.returncode == 0, r.stderr
    return r.stdout.splitlines()


def plugin_name():
    from Plugins.SystemPlugins.FileManagerZEL import settings
    return settings._PLUGIN_NAME


def test_fuse_link_is_made_when_only_the_old_name_exists(run_isolated, tmp_path):
    out = fuse_run(run_isolated, tmp_path, {"/usr/bin/rclone": "file", "/usr/bin/fusermount": "file",
                                            "/usr/bin/fusermount3": None})
    assert plugin_name() + " - fusermount3 symlink created" in out
    assert out[-2:] == ["opened True", "link /usr/bin/fusermount"]


@pytest.mark.parametrize("binds, link", [
    ({"/usr/bin/fusermount": "file", "/usr/bin/rclone": None, "/usr/bin/fusermount3": None}, "none"),  # no rclone
    ({"/usr/bin/rclone": "file", "/usr/bin/fusermount3": "file", "/usr/bin/fusermount": "file"}, "file"),
    ({"/usr/bin/rclone": "file", "/usr/bin/fusermount": None, "/usr/bin/fusermount3": None}, "none"),
])
def test_fuse_link_is_left_alone(run_isolated, tmp_path, binds, link):
    out = fuse_run(run_isolated, tmp_path, binds)
    assert not any("fusermount3" in line for line in out[:-2])
    assert out[-2:] == ["opened True", "link " + link]


def test_fuse_dangling_link_counts_as_missing_and_fails_to_be_replaced(run_isolated, tmp_path):
    out = fuse_run(run_isolated, tmp_path, {"/usr/bin/rclone": "file", "/usr/bin/fusermount": "file"},
                   prepare="os.symlink('/nowhere/fusermount3', '/usr/bin/fusermount3')")
    failure = [line for line in out if "failed to create fusermount3 symlink:" in line]
    assert len(failure) == 1
    assert failure[0].startswith(plugin_name() + " - failed to create fusermount3 symlink: [Errno 17]")
    assert out[-2:] == ["opened True", "link /nowhere/fusermount3"]


def test_fuse_read_only_folder_is_reported_and_the_file_manager_opens(run_isolated, tmp_path):
    out = fuse_run(run_isolated, tmp_path, {"/usr/bin/rclone": "file", "/usr/bin/fusermount": "file"},
                   prepare="subprocess.run(['mount', '-o', 'remount,bind,ro', '/usr/bin'], check=True)")
    failure = [line for line in out if "failed to create fusermount3 symlink:" in line]
    assert len(failure) == 1 and "[Errno 30]" in failure[0]
    assert out[-2:] == ["opened True", "link none"]
