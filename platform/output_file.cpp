#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

std::string reason(int error) { return std::strerror(error); }

// The folder a file of `path` goes in ("." for a bare name).
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all bytes to `fd`; 0 or the errno of the write that failed.
int writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += size_t(n);
    }
    return 0;
}

bool isRegularOrMissing(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode);
}

// A name that is a link (/dev/stdout, a link to a file elsewhere) is written through, never
// replaced by a file of its own.
bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// "" when files can be made in `folder`, else why not.
std::string folderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "the folder " + folder + " does not exist";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder + " is not writable";
    return "";
}

}  // namespace

bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    auto fail = [&](int code) {
        error = "cannot write " + path + ": " + reason(code);
        return false;
    };
    struct stat st {};
    const bool regularOrMissing = isRegularOrMissing(path, st);
    if (!regularOrMissing || isLink(path)) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (regularOrMissing ? O_CREAT | O_TRUNC : 0), 0666);
        if (fd < 0) return fail(errno);
        const int written = writeAll(fd, bytes);
        const int closed = ::close(fd) == 0 ? 0 : errno;
        if (written != 0 || closed != 0) return fail(written != 0 ? written : closed);
        return true;
    }
    // The temporary name is this process's own; O_EXCL never follows a link someone put there.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".part";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {  // left by a run of the same number that was killed
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return fail(errno);
    int code = writeAll(fd, bytes);
    // A full disk or a lost network file may only show when the file is closed.
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}

std::string outputFolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) return "the folder " + folder + " cannot be used: " + reason(errno);
        // A folder the run makes needs a parent it can make it in.
        return folderProblem(folderOf(folder));
    }
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    return folderProblem(folder);
}

std::string outputFileProblem(const std::string& path) {
    struct stat st {};
    if (!isRegularOrMissing(path, st)) {
        if (S_ISDIR(st.st_mode)) return path + " is a folder";
        if (::access(path.c_str(), W_OK) != 0) return path + " is not writable";
        return "";
    }
    // A regular file is made beside its name and then takes it: its folder must be writable.
    return folderProblem(folderOf(path));
}

}  // namespace platform
