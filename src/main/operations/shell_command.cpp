// ZELmain.execute: the shell runner that the version query and the permission commands wait on.
#include "operations.h"

namespace fm::operations {

// execute(self, cmd): runs cmd through /bin/sh and waits for it, letting worker threads run
// meanwhile; the commands are the plug-in's own, shown on the console as they are.
py::Ref execute(py::Call& c) { return hostkit::execute(c[1], hostkit::CommandEcho::as_given); }

}  // namespace fm::operations
