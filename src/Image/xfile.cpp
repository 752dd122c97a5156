/*
 * Loads a whole file into memory, or gives a phrase saying why it could not. The path is checked
 * by name, opened, then checked again through the descriptor, and the size from that second check
 * sets the buffer that the read loop fills. Each failure leaves the buffer empty and a phrase that
 * reads on after the file's name.
 */
#include "Image/xfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xfile {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of an unknown kind";
}

std::string NotRegular(mode_t mode) {
    return std::string("is ") + KindOf(mode) + ", not a regular file";
}

// Reads errno, so it must run straight after the failing call, before anything else can change it.
std::string Failed(const char* what) {
    if (errno == ENOENT)
        return "is missing";
    return std::string("cannot be ") + what + ": " + strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

bool ReadRegular(const char* path, uint64_t maxSize, std::vector<unsigned char>& bytes,
                 std::string& problem) {
    bytes.clear();
    struct stat st {};
    // Checked before the open: opening a FIFO waits for a writer, and opening some devices
    // acts on them.
    if (stat(path, &st) != 0) {
        problem = Failed("examined");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = NotRegular(st.st_mode);
        return false;
    }
    // Non-blocking all the same, and checked again: the name may have been replaced since.
    Fd fd(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        problem = Failed("opened");
        return false;
    }
    if (fstat(fd.Get(), &st) != 0) {
        problem = Failed("examined");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = NotRegular(st.st_mode);
        return false;
    }
    // Ruling out zero and negative sizes first keeps the unsigned cast below from wrapping.
    if (st.st_size <= 0) {
        problem = "is empty";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        problem = "is larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may return less than asked: for 10 bytes, a read of 6 leaves got at 6 and the next
    // asks for 4. Bytes appended after fstat are not read.
    while (got < bytes.size()) {
        ssize_t n = read(fd.Get(), bytes.data() + got, bytes.size() - got);
        // A signal interrupted the call before it moved any data, so the same request is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = Failed("read");
            bytes.clear();
            return false;
        }
        if (n == 0) {
            problem = "became shorter while it was read";
            bytes.clear();
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace xfile
