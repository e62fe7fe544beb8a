#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavnor::platform {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

#ifdef _WIN32
// Windows has no FIFOs in its file system and its open does not wait for a writer.
int open_for_reading(const std::filesystem::path& p) {
    return _wopen(p.c_str(), _O_RDONLY | _O_BINARY);
}
bool is_regular(int fd) {
    struct _stat64 info;
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}
long long read_some(int fd, char* data, std::size_t n) {
    return _read(fd, data, static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30)));
}
int close_file(int fd) {
    return _close(fd);
}
#else
// O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a
// writer, and the check below then refuses it. O_NOCTTY: a terminal put there does
// not become the process's. For a regular file O_NONBLOCK changes nothing.
int open_for_reading(const std::filesystem::path& p) {
    int fd = -1;
    do {
        fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
bool is_regular(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}
long long read_some(int fd, char* data, std::size_t n) {
    return ::read(fd, data, n);
}
int close_file(int fd) {
    return ::close(fd);
}
#endif

}  // namespace

std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t limit) {
    // Names that are plainly not a regular file are not even opened (the open of a
    // device reaches its driver); the check that decides is the one on the descriptor.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::unexpected(error ? error : std::make_error_code(std::errc::invalid_argument));
    }
    const int fd = open_for_reading(path);
    if (fd < 0) return std::unexpected(last_error());
    std::expected<std::string, std::error_code> result;
    if (!is_regular(fd)) {
        result = std::unexpected(std::make_error_code(std::errc::invalid_argument));
    } else {
        std::string text(limit, '\0');
        std::size_t have = 0;
        while (have < limit) {
            const long long got = read_some(fd, text.data() + have, limit - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = std::unexpected(last_error());
                break;
            }
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        if (result) {
            text.resize(have);
            result = std::move(text);
        }
    }
    close_file(fd);
    return result;
}

}  // namespace tavnor::platform
