/*
 * POSIX helpers that read a file up to a size limit, write a file through a temporary that is
 * renamed over the target, and format a write-failure message. Both I/O functions return 0 on
 * success or the errno of the call that failed.
 */
#include "protocol/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenno {
namespace {

// write may accept fewer bytes than asked, so the loop advances by what it took, and an
// interrupted call is retried.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

int ReadFileUpTo(const std::string& path, size_t max, std::vector<uint8_t>& out) {
    // out starts as max zero bytes and is shrunk to the count read. A longer file is cut at max,
    // and on an error out keeps the zeros.
    out.assign(max, 0);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    size_t got = 0;
    while (got < max) {
        ssize_t r = ::read(fd, out.data() + got, max - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            int code = errno;
            ::close(fd);
            return code;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    ::close(fd);
    out.resize(got);
    return 0;
}

int WriteFileAtomically(const std::string& path, const uint8_t* data, size_t n) {
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    // mkstemp makes the file private; give it the target's mode, or the usual one.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    // fsync runs before the rename so the new contents are on disk before they replace the old
    // file.
    int code = (WriteAll(fd, data, n) && ::fsync(fd) == 0) ? 0 : errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    // The rename happens only after a clean write and close; on any failure the temporary is
    // removed and the target keeps its old contents.
    if (code == 0 && ::rename(name.data(), path.c_str()) != 0) code = errno;
    if (code != 0) ::unlink(name.data());
    return code;
}

std::string WriteFailText(int code, const std::string& path) {
    return "Errcode=" + std::to_string(code) + ",Can't write to file:\n" + path +
           "\nProbaby it is write protected.";
}

} // namespace fenno
