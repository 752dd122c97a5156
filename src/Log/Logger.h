// Logging kit: numbered loggers with a level threshold and a file sink.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace zvlog {

enum Level {
    kTrace = 0,
    kDebug = 1,
    kInfo = 2,
    kWarn = 3,
    kError = 4,
    kAlarm = 5,
    kFatal = 6,
};

// A line, CR LF included, never exceeds this many bytes.
constexpr size_t kMaxLine = 8192;

const char* LevelWord(int level);

// One finished line: time stamp, thread id, level word, message, file:line, CR LF. Control
// characters of the message are escaped, so a message cannot end a line or start another.
std::string FormatLine(int level, const char* file, int line, const std::string& message);

// Where Start() put the log.
struct Placement {
    std::string path;  // the file in use; empty when the job has no log
    // Why the file is not `folder`/`name`.log, or why there is none; empty when it is.
    std::string note;
};

class Manager {
public:
    static Manager& Instance();

    // Where logger `id` writes: `folder`/`name`.log. While another live job holds that file,
    // `busyName`.log beside it (then `busyName`-<pid>.log). Only logger 0 is used.
    void Configure(int id, const std::string& folder, const std::string& name,
                   const std::string& busyName = std::string());

    // Opens the file, empty, for this job alone; the job runs without a log when no safe
    // file can be had. Ends with Stop().
    Placement Start();
    void Stop();

    bool Enabled(int id, int level) const;
    void Push(int id, int level, const char* file, int line, const std::string& message);

    // Tests watch lines as they are written; pass nullptr to stop.
    void SetObserver(std::function<void(int level, const std::string& line)> observer);

private:
    Manager() = default;
    ~Manager();

    mutable std::mutex m_lock;
    std::string m_folder;
    std::string m_name;
    std::string m_busyName;
    int m_fd = -1;
    int m_threshold = kDebug;
    std::function<void(int, const std::string&)> m_observer;
};

void Logf(int id, int level, const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace zvlog

#define ZV_LOG(level, ...)                                          \
    do {                                                            \
        if (zvlog::Manager::Instance().Enabled(0, level))           \
            zvlog::Logf(0, level, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

#define LOGT(...) ZV_LOG(zvlog::kTrace, __VA_ARGS__)
#define LOGD(...) ZV_LOG(zvlog::kDebug, __VA_ARGS__)
#define LOGI(...) ZV_LOG(zvlog::kInfo, __VA_ARGS__)
#define LOGW(...) ZV_LOG(zvlog::kWarn, __VA_ARGS__)
#define LOGE(...) ZV_LOG(zvlog::kError, __VA_ARGS__)
#define LOGA(...) ZV_LOG(zvlog::kAlarm, __VA_ARGS__)
#define LOGF(...) ZV_LOG(zvlog::kFatal, __VA_ARGS__)
