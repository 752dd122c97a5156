#include "Log/Logger.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zvlog {

namespace {

const char* const kLevelWords[] = {"LOG_TRACE", "LOG_DEBUG", "LOG_INFO", "LOG_WARN",
                                   "LOG_ERROR", "LOG_ALARM", "LOG_FATAL"};

const char* BaseName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The folder sits in a world-writable place: use it only when it is a real directory
// of ours, so nobody can point our writes elsewhere.
bool FolderIsOurs(const std::string& folder, bool create) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
        if (!create || errno != ENOENT || mkdir(folder.c_str(), 0777) != 0) {
            return false;
        }
        if (lstat(folder.c_str(), &st) != 0) {
            return false;
        }
    }
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid();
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
    if (tailLen >= static_cast<int>(sizeof tail)) {
        // An absurdly long file name: keep the line end.
        tailLen = static_cast<int>(sizeof tail) - 1;
        tail[tailLen - 2] = '\r';
        tail[tailLen - 1] = '\n';
    }
    size_t room = kMaxLine - static_cast<size_t>(headLen) - static_cast<size_t>(tailLen);
    std::string out(head, static_cast<size_t>(headLen));
    out.append(message, 0, room);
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

void Manager::Configure(int id, const std::string& folder, const std::string& name) {
    if (id != 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_folder = folder;
    m_name = name;
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}

std::string Manager::FilePath(int id) const {
    if (id != 0) {
        return std::string();
    }
    return m_folder + "/" + m_name + ".log";
}

void Manager::Truncate(int id) const {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (id != 0 || m_name.empty() || !FolderIsOurs(m_folder, false)) {
            return;
        }
        path = FilePath(id);
    }
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
    }
}

bool Manager::OpenLocked() {
    if (m_file) {
        return true;
    }
    if (m_name.empty() || !FolderIsOurs(m_folder, true)) {
        return false;
    }
    std::string path = FilePath(0);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    m_file = fdopen(fd, "a");
    if (!m_file) {
        close(fd);
        return false;
    }
    return true;
}

bool Manager::Start() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running) {
        return true;
    }
    OpenLocked();
    m_running = true;
    // The thread inherits a mask that blocks every signal, so SIGTERM always lands on the
    // thread doing the job and interrupts what that thread waits for.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    m_flusher = std::thread(&Manager::FlushLoop, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return true;
}

void Manager::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running) {
            return;
        }
        m_running = false;
    }
    m_wake.notify_all();
    m_flusher.join();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}

// Lines are written by the thread that logs; this thread only keeps the file flushed so
// that a reader sees a job's progress while it runs.
void Manager::FlushLoop() {
    std::unique_lock<std::mutex> guard(m_lock);
    while (m_running) {
        m_wake.wait_for(guard, std::chrono::milliseconds(200));
        if (m_file) {
            fflush(m_file);
        }
    }
}

bool Manager::Enabled(int id, int level) const {
    return id == 0 && level >= m_threshold;
}

void Manager::Push(int id, int level, const char* file, int line, const std::string& message) {
    if (!Enabled(id, level)) {
        return;
    }
    std::string text = FormatLine(level, file, line, message);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_observer) {
        m_observer(level, text);
    }
    if (m_running && m_file) {
        fwrite(text.data(), 1, text.size(), m_file);
        if (level >= kError) {
            fflush(m_file);
        }
    }
}

void Manager::SetObserver(std::function<void(int, const std::string&)> observer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = std::move(observer);
}

void Logf(int id, int level, const char* file, int line, const char* fmt, ...) {
    char buf[kMaxLine];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Manager::Instance().Push(id, level, file, line, buf);
}

}  // namespace zvlog
