// Our own arc4random, linked into every module so that the C library's is not bound.
//
// The statically linked libstdc++ carries std::random_device, which calls arc4random where the
// build machine's C library has it (glibc 2.36 and later). No module uses random_device, but the
// object is pulled in with the string and exception code, and binding glibc's arc4random would
// stop the modules from loading on a receiver with an older C library. This definition, hidden
// inside each module, satisfies the reference instead. It is a sound source of randomness all the
// same: the kernel's, through getentropy, else /dev/urandom; like glibc's, it never returns
// without random bytes (it aborts where there is no source at all).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool from_kernel(void* buffer, std::size_t size) {
    int rc;
    do {
        rc = ::getentropy(buffer, size);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool from_urandom(void* buffer, std::size_t size) {
    int fd;
    do {
        fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    auto* p = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == size;
}

}  // namespace

extern "C" __attribute__((visibility("hidden"))) std::uint32_t arc4random() noexcept {
    std::uint32_t value;
    if (!from_kernel(&value, sizeof value) && !from_urandom(&value, sizeof value))
        std::abort();
    return value;
}
