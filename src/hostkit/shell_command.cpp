// The screens' shell-command runner `execute`, and the masking of credentials in console lines.
#include "hostkit.h"

namespace hostkit {

py::Ref mask_credentials(const py::Ref& text) {
    py::Ref re = py::import("re");
    if (text.is_bytes())
        return re.call("sub", py::bytes("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"), py::bytes("\\1***@"), text);
    return re.call("sub", "([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@", "\\1***@", text);
}

py::Ref execute(const py::Ref& cmd, CommandEcho echo) {
    auto shown = [echo](const py::Ref& text) {
        return echo == CommandEcho::credentials_masked ? mask_credentials(text) : text;
    };
    if (!cmd.is_str()) py::raise(py::exc::TypeError, "execute: cmd must be a str");
    // A command holding a NUL is refused there (ValueError), never run cut off at it.
    py::ProcessResult r = py::run_shell(cmd.as_text());
    if (r.status < 0) py::raise(py::exc::OSError, "execute: cannot start /bin/sh for: " + shown(cmd).as_text());
    if (r.status == 0) return py::decode_utf8_lossy(r.out);
    py::print("Error: failed to execute command:", shown(cmd));
    py::print(shown(py::bytes(r.err)));  // printed in its b'...' form, as the raw bytes
    return py::decode_utf8_lossy(r.err);
}

}  // namespace hostkit
