/*
 * Formats log lines and appends them to a file that the job holds under an exclusive lock.
 * Configure() stores the folder and names, Start() checks the folder and tries the names in turn,
 * and Push() hands each formatted line to the observer and then to the file. Configure() has to
 * come before Start(), which does nothing without a name; lines pushed while no file is open reach
 * the observer alone. m_lock guards the names, the descriptor and the observer.
 */
#include "Log/Logger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zvlog {

namespace {

// Indexed by Level, so the order here must follow the enum.
const char* const kLevelWords[] = {"LOG_TRACE", "LOG_DEBUG", "LOG_INFO", "LOG_WARN",
                                   "LOG_ERROR", "LOG_ALARM", "LOG_FATAL"};

const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Appends `text` with control characters escaped, up to `room` bytes; an escape is never cut.
void AppendEscaped(std::string& out, const std::string& text, size_t room) {
    // As unsigned char, bytes from 0x80 up stay above 0x20, so UTF-8 text passes unescaped; as
    // signed values they would look like control characters.
    for (unsigned char c : text) {
        char esc[8];
        const char* piece = esc;
        if (c == '\r') {
            piece = "\\r";
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            snprintf(esc, sizeof esc, "\\x%02x", c);
        } else {
            esc[0] = static_cast<char>(c);
            esc[1] = '\0';
        }
        size_t len = strlen(piece);
        // Ends the whole text, not just this character: with 1 byte left, a line feed (2 bytes
        // escaped) stops it even if a plain letter follows.
        if (len > room)
            return;
        out.append(piece, len);
        room -= len;
    }
}

// The folder usually sits in a world-writable place: use it only when it is a real directory
// of ours that nobody else can write to, so nobody can plant or redirect our file. Returns a
// descriptor of it, or -1 with the reason in `fault`.
int OpenFolder(const std::string& folder, std::string& fault) {
    // An existing entry is no failure here; the checks below decide whether it will do.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        fault = folder + " cannot be made (" + strerror(errno) + ")";
        return -1;
    }
    // The owner and mode are read from this descriptor and files are opened relative to it, so a
    // path renamed in between cannot swap the folder that was checked.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (dir < 0 || fstat(dir, &st) != 0) {
        fault = folder + (errno == ELOOP ? " is a symbolic link"
                          : errno == ENOTDIR
                              ? " is not a folder"
                              : " cannot be opened (" + std::string(strerror(errno)) + ")");
        if (dir >= 0)
            close(dir);
        return -1;
    }
    if (st.st_uid != geteuid())
        fault = folder + " belongs to another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        fault = folder + " is writable by others";
    else
        return dir;
    close(dir);
    return -1;
}

// Opens `name` in the folder for this job alone, emptied, on a descriptor above the standard
// ones; -1 with the reason otherwise (`busy` when another live job holds the file).
int OpenFile(int dir, const std::string& path, const std::string& name, std::string& fault,
             bool& busy) {
    busy = false;
    // Non-blocking, so a FIFO planted here cannot stop the job.
    int fd = openat(dir, name.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0644);
    // A job started with a standard stream closed would get that number here, and output meant for
    // the stream would land in the log. The copy takes the lowest free number from 3 up; if that
    // fails, fd is -1 and the next test reports it.
    if (fd >= 0 && fd < 3) {
        int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = high;
    }
    if (fd < 0) {
        // ENXIO is what a FIFO without a reader gives to a non-blocking open for writing; one with
        // a reader opens and is turned down by the file type check below.
        fault =
            path + (errno == ELOOP   ? " is a symbolic link"
                    : errno == ENXIO ? " is not a regular file"
                                     : " cannot be opened (" + std::string(strerror(errno)) + ")");
        return -1;
    }
    // The order matters: the file is emptied only once the lock is held, so the log of a job still
    // running is never wiped. The lock belongs to the open descriptor and lasts until that is
    // closed, at the latest when the process ends.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        fault = path + " is not a regular file";
    else if (st.st_nlink != 1)
        fault = path + " has other hard links";
    else if (st.st_uid != geteuid())
        fault = path + " belongs to another user";
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        busy = true, fault = path + " is in use by another job";
    else if (ftruncate(fd, 0) != 0)
        fault = path + " cannot be emptied (" + strerror(errno) + ")";
    else
        return fd;
    close(fd);
    return -1;
}

}  // namespace

const char* LevelWord(int level) {
    if (level < kTrace || level > kFatal) {
        return "LOG_UNKNOWN";
    }
    return kLevelWords[level];
}

std::string FormatLine(int level, const char* file, int line, const std::string& message) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tmv;
    localtime_r(&tv.tv_sec, &tmv);
    char head[96];
    int headLen = snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%04ld] %s ",
                           tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min,
                           tmv.tm_sec, static_cast<int>(tv.tv_usec / 1000),
                           static_cast<long>(syscall(SYS_gettid)), LevelWord(level));
    char tail[256];
    int tailLen = snprintf(tail, sizeof tail, " %s:%d\r\n", BaseName(file), line);
    // snprintf returns the length it wanted, which may lie past the buffer. Cut to 255, the tail
    // gets CR at index 253 and LF at 254, before the closing null.
    if (tailLen >= static_cast<int>(sizeof tail)) {
        // An absurdly long file name: keep the line end.
        tailLen = static_cast<int>(sizeof tail) - 1;
        tail[tailLen - 2] = '\r';
        tail[tailLen - 1] = '\n';
    }
    // The message gives way, never the head or the line end: a 41-byte head and the 11-byte tail "
    // a.cpp:12" with CR LF leave 8192 - 41 - 11 = 8140 bytes.
    size_t room = kMaxLine - static_cast<size_t>(headLen) - static_cast<size_t>(tailLen);
    std::string out(head, static_cast<size_t>(headLen));
    AppendEscaped(out, message, room);
    out.append(tail, static_cast<size_t>(tailLen));
    return out;
}

Manager& Manager::Instance() {
    static Manager manager;
    return manager;
}

Manager::~Manager() {
    Stop();
}

void Manager::Configure(int id, const std::string& folder, const std::string& name,
                        const std::string& busyName) {
    if (id != 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_folder = folder;
    m_name = name;
    m_busyName = busyName;
    // A file open under the old names is closed, and its lock released; lines go to no file until
    // the next Start().
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

Placement Manager::Start() {
    std::lock_guard<std::mutex> guard(m_lock);
    Placement placed;
    // With a file already open, the returned placement is empty too, so an empty path here does
    // not mean that the job has no log.
    if (m_fd >= 0 || m_name.empty()) {
        return placed;
    }
    std::string folder = m_folder;
    std::string fault;
    int dir = OpenFolder(folder, fault);
    if (dir < 0) {
        // Someone else's folder: a folder of this user's own beside it.
        std::string own = folder + "-" + std::to_string(geteuid());
        // For folder "logs" and user id 1000 this is "logs-1000", which must pass the same checks;
        // there is no third folder.
        std::string ownFault;
        dir = OpenFolder(own, ownFault);
        if (dir < 0) {
            placed.note = "No log: " + fault + ", and " + ownFault + ".";
            return placed;
        }
        placed.note = fault + "; ";
        folder = own;
    }
    // With names "a" and "b" and process 77, the order is a, b, b-77.
    std::string names[] = {m_name, m_busyName, m_busyName + "-" + std::to_string(getpid())};
    for (const std::string& name : names) {
        std::string path = folder + "/" + name + ".log";
        bool busy = false;
        m_fd = name.empty() ? -1 : OpenFile(dir, path, name + ".log", fault, busy);
        if (m_fd >= 0) {
            placed.path = path;
            break;
        }
        // Only a busy file leads on to the next name; any other fault ends the search. Without a
        // busy name there is nothing to fall back on, and the later entries are not tried.
        if (!busy || m_busyName.empty()) {
            break;
        }
        placed.note += fault + "; ";
    }
    // The open log file does not depend on the folder's descriptor.
    close(dir);
    if (m_fd < 0) {
        placed.note = "No log: " + placed.note + fault + ".";
    } else if (!placed.note.empty()) {
        placed.note += "logging to " + placed.path + ".";
    }
    return placed;
}

void Manager::Stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

// Takes no lock, so that the logging macros can drop a line cheaply before its text is formatted.
bool Manager::Enabled(int id, int level) const {
    return id == 0 && level >= m_threshold;
}

void Manager::Push(int id, int level, const char* file, int line, const std::string& message) {
    if (!Enabled(id, level)) {
        return;
    }
    // Formatted before the lock is taken, to hold it briefly. Two threads may therefore write
    // their lines in another order than their time stamps.
    std::string text = FormatLine(level, file, line, message);
    std::lock_guard<std::mutex> guard(m_lock);
    // The observer runs with m_lock held, and the mutex is not recursive: it must not log or call
    // a method that takes the lock, or the thread would block itself.
    if (m_observer) {
        m_observer(level, text);
    }
    // One call per line: with O_APPEND no other writer can split it.
    if (m_fd >= 0 && write(m_fd, text.data(), text.size()) < 0) {
        // A full disk must not end the job; the line is lost.
    }
}

void Manager::SetObserver(std::function<void(int, const std::string&)> observer) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A nullptr arrives as an empty function, which Push() tests for before calling.
    m_observer = std::move(observer);
}

void Logf(int id, int level, const char* file, int line, const char* fmt, ...) {
    // Longer messages are cut to 8191 bytes here, and FormatLine() then cuts further to fit the
    // head and tail.
    char buf[kMaxLine];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Manager::Instance().Push(id, level, file, line, buf);
}

}  // namespace zvlog
