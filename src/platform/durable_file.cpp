/*
 * Replaces a file's contents by way of a temporary file beside it. The small wrappers at the top
 * give the Windows and POSIX calls one shape, so the steps after them are written once: create,
 * write, sync, close, rename. The first error is the one returned, and a temporary file that was
 * created is removed when a later step fails.
 */
#include "platform/durable_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace tavnor::platform {
namespace {

#ifdef _WIN32
int create_exclusive(const std::filesystem::path& p) {
    // Without _O_BINARY the C runtime would write each \n as \r\n.
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long write_some(int fd, const char* data, std::size_t n) {
    // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB; write_all
    // sends the rest in further calls.
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(n, 1 << 30)));
}
int sync_file(int fd) {
    return _commit(fd);
}
int close_file(int fd) {
    return _close(fd);
}
long long process_id() {
    return _getpid();
}
#else
int create_exclusive(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}
long long write_some(int fd, const char* data, std::size_t n) {
    return ::write(fd, data, n);
}
int sync_file(int fd) {
    return ::fsync(fd);
}
int close_file(int fd) {
    return ::close(fd);
}
long long process_id() {
    return ::getpid();
}
#endif

// Call it straight after the failing call, before another can overwrite errno.
std::error_code last_error() {
    return {errno, std::generic_category()};
}

std::expected<void, std::error_code> write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const long long written = write_some(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would loop forever, so it is reported as io_error.
        if (written <= 0)
            return std::unexpected(written < 0 ? last_error()
                                               : std::make_error_code(std::errc::io_error));
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 counts as 0, which keeps a minus sign out of the name.
    const long long nanoseconds = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    std::filesystem::path temporary = path;
    temporary.replace_extension(std::to_string(process_id()) + "-" + std::to_string(nanoseconds) +
                                ".tmp");
    return temporary;
}

std::expected<void, std::error_code> replace_file_durably(const std::filesystem::path& path,
                                                          std::string_view contents) {
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected(error);
    }
    const std::filesystem::path temporary = temporary_sibling(path);
    const int fd = create_exclusive(temporary);
    // Nothing to remove here: a file already under that name is not ours.
    if (fd < 0) return std::unexpected(last_error());

    auto written = write_all(fd, contents);
    if (written && sync_file(fd) != 0) written = std::unexpected(last_error());
    // Closed even after a failed write, but an earlier error is kept over the one from closing.
    if (close_file(fd) != 0 && written) written = std::unexpected(last_error());
    if (written) {
        // Comes after the sync, so that the name does not point to data not yet on disk, and after
        // the close, as Windows refuses to rename a file held open this way.
        std::filesystem::rename(temporary, path, error);
        if (error) written = std::unexpected(error);
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return written;
}

}  // namespace tavnor::platform
