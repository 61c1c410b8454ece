#include "engine/Math/AtomicWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zorva::AtomicWrite {

namespace fs = std::filesystem;

namespace {

// Links followed from one path before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// mkstemp's "XXXXXX": letters and digits.
constexpr std::size_t kTempRandomLength = 6;

[[noreturn]] void fail(int error, const std::string& what, const fs::path& path) {
    throw std::system_error(error, std::generic_category(), what + " \"" + path.string() + "\"");
}

mode_t modeForNewFile() {
    // umask can only be read by setting it; put the old value straight back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "Cannot write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

bool isTempName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kTempRandomLength) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Removes the temporary files of earlier saves to `target` that were killed
// before they could clean up: regular files of this user whose names follow
// our pattern exactly and that no running save holds locked.
void removeStaleTemps(const fs::path& folder, const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTempName(it->path().filename().string(), prefix)) found.push_back(it->path());
    for (const fs::path& temp : found) {
        int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(temp.c_str(), &named) == 0 && sameFile(opened, named))
            ::unlink(temp.c_str());
        ::close(fd);
    }
}

// A new temporary file beside the target, open for writing and locked, so
// that removeStaleTemps in another process leaves it alone. A cleaner can
// catch it between creation and locking; then it is made again.
std::pair<std::string, int> lockedTemp(const fs::path& folder, const fs::path& target, const fs::path& shown) {
    for (int attempt = 0;; ++attempt) {
        std::string temp = (folder / (tempPrefix(target) + std::string(kTempRandomLength, 'X'))).string();
        int fd = ::mkstemp(temp.data());
        if (fd < 0) fail(errno, "Cannot create a temporary file next to", shown);
        // A file system without locks leaves the file unlocked; a cleaner
        // cannot lock it there either and so leaves it alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && sameFile(opened, named))
            return {temp, fd};
        ::close(fd);
        if (attempt == 10) fail(EAGAIN, "Cannot keep a temporary file next to", shown);
    }
}

// The one route of every replacement: stale temporaries cleared, a locked
// temporary filled by `fill`, flushed, renamed over the target, folder
// flushed. Without a mode, an existing target keeps its own. A target that
// is not `followed` is replaced as it stands, a link or a read-only file
// included.
void replaceWith(const fs::path& path, bool followed, std::optional<mode_t> givenMode,
                 const std::function<void(int fd, const fs::path&)>& fill) {
    const fs::path target = followed ? replaceableTarget(path) : path;
    struct stat existing {};
    const mode_t mode = givenMode                                       ? *givenMode
                        : ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                      : modeForNewFile();
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // Same folder as the target: rename is only atomic within one file system.
    removeStaleTemps(folder, target);
    auto [temp, fd] = lockedTemp(folder, target, path);

    try {
        if (::fchmod(fd, mode) != 0) fail(errno, "Cannot set the permissions of", path);
        fill(fd, path);
        if (::fsync(fd) != 0) fail(errno, "Cannot flush", path);
        // Renamed while still open and locked, so no cleaner can take it first.
        if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno, "Cannot replace", path);
    } catch (...) {
        ::unlink(temp.c_str());
        ::close(fd);
        throw;
    }
    // The data were flushed above; a late error of close cannot lose them.
    ::close(fd);

    // The rename itself is durable only once the folder's entry is on disk.
    // A folder that cannot be opened for this leaves the new file in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

fs::path replaceableTarget(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return target;  // nothing there yet
        if (!S_ISLNK(st.st_mode)) break;
        if (hops == kMaxLinkHops) fail(ELOOP, "Cannot follow the links of", path);
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) fail(ec.value(), "Cannot follow the link", target);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // The permission bits say what the owner meant even where the caller
    // could write anyway (as the superuser can).
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))))
        fail(EACCES, "Cannot replace the read-only file", path);
    return target;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    replaceWith(path, true, std::nullopt, [bytes](int fd, const fs::path& shown) { writeAll(fd, bytes, shown); });
}

void copyFile(const fs::path& source, const fs::path& destination) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail(errno, "Cannot read", source);
    try {
        struct stat st {};
        if (::fstat(in, &st) != 0) fail(errno, "Cannot read", source);
        replaceWith(destination, false, st.st_mode & 07777, [in, &source](int fd, const fs::path& shown) {
            std::vector<char> buffer(1 << 20);
            for (;;) {
                ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n < 0) {
                    if (errno == EINTR) continue;
                    fail(errno, "Cannot read", source);
                }
                if (n == 0) break;
                writeAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)), shown);
            }
        });
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

}  // namespace zorva::AtomicWrite
