// Logging kit: numbered loggers with a level threshold and a file sink.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

// One finished line: time stamp, thread id, level word, message, file:line, CR LF.
std::string FormatLine(int level, const char* file, int line, const std::string& message);

class Manager {
public:
    static Manager& Instance();

    // Where logger `id` writes: `folder`/`name`.log. Only logger 0 is used.
    void Configure(int id, const std::string& folder, const std::string& name);
    std::string FilePath(int id) const;
    // Empties the logger's file when it can be opened safely; does nothing otherwise.
    void Truncate(int id) const;

    bool Start();
    void Stop();

    bool Enabled(int id, int level) const;
    void Push(int id, int level, const char* file, int line, const std::string& message);

    // Tests watch lines as they are written; pass nullptr to stop.
    void SetObserver(std::function<void(int level, const std::string& line)> observer);

private:
    Manager() = default;
    ~Manager();
    void FlushLoop();
    bool OpenLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_flusher;
    bool m_running = false;
    std::string m_folder;
    std::string m_name;
    FILE* m_file = nullptr;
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
