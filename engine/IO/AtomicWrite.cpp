#include "engine/IO/AtomicWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zorva::AtomicWrite {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), what + " \"" + path.string() + "\"");
}

mode_t modeForNewFile() {
    // umask can only be read by setting it; put the old value straight back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "Cannot write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // Same folder as the target: rename is only atomic within one file system.
    std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(errno, "Cannot create a temporary file next to", path);

    try {
        struct stat existing {};
        mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : modeForNewFile();
        if (::fchmod(fd, mode) != 0) fail(errno, "Cannot set the permissions of", path);
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0) fail(errno, "Cannot flush", path);
        int closed = ::close(fd);
        fd = -1;
        if (closed != 0) fail(errno, "Cannot write", path);
        if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno, "Cannot replace", path);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }

    // The rename itself is durable only once the folder's entry is on disk.
    // A folder that cannot be opened for this leaves the new file in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace zorva::AtomicWrite
