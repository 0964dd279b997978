// A whole file read with plain system calls, for the module set-up and the file writer, where
// Python's file objects or the C++ streams would cost many times the read itself.
#include "hostkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hostkit {

WholeFileRead read_whole_file(const char* path, std::string& data) {
    WholeFileRead result;
    int fd;
    do fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.open_error = errno;
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result.read_error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        result.open_error = EISDIR;
    } else {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                data.append(chunk, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                result.read_error = errno;
                break;
            }
        }
    }
    if (::close(fd) != 0 && !result.open_error && !result.read_error) result.read_error = errno;
    return result;
}

}  // namespace hostkit
