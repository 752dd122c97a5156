// Runs the built filter as a child process and collects what it leaves behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The filter's fixed log file.
extern const char* const kFilterLogPath;

struct FilterResult {
    int exitStatus = -1;  // the exit code; -1 when the child did not exit by itself
    int signal = 0;       // the signal that ended the child, if any
    bool timedOut = false;
    std::string out;  // standard output, unless the caller supplied its own descriptor
    std::string err;
    std::string log;  // the child's lines of the log file after the run
    // Another filter wrote to the same log file meanwhile, or the child's lines are gone
    // (test runs of other builds on the machine); Run() tries again a few times before it
    // reports this.
    bool logShared = false;
};

// Every filter run on this machine shares the one log file, also runs from other build
// trees' test processes: a machine-wide lock held from the start of a run to reading its log.
class LogFileLock {
public:
    LogFileLock();
    ~LogFileLock();
    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

private:
    int m_fd;
};

struct FilterRun {
    // argv[1] onwards; argv[0] is the filter's path.
    std::vector<std::string> args;
    // The PPD environment variable; unset when empty.
    std::optional<std::string> ppd;
    // Written to the child's standard input, which is then closed.
    std::string input;
    // Or the child's standard input itself (input is then ignored), to feed it over time.
    int stdinFd = -1;
    // The child's standard output and fd 3 (the back channel), for a printer emulator.
    // -1: standard output is captured into FilterResult::out and fd 3 is closed.
    int stdoutFd = -1;
    int backChannelFd = -1;
    // SIGTERM once this text is in the log.
    std::string termAfterLog;
    // Keeps standard input open after `input` until the SIGTERM has been sent, then writes
    // this and closes it: the filter cannot read past `input` before it is cancelled.
    bool holdInputUntilTerm = false;
    std::string inputAfterTerm;
    int timeoutMs = 60000;
    std::string filter = ZAVCP_FILTER_PATH;

    FilterResult Run() const;
    // One attempt, whatever happened to the log, without the lock: for callers that serve
    // each attempt's descriptors themselves (the printer emulator) and hold the lock.
    FilterResult RunOnce() const;
};

// The spooler's arguments: job-id user title copies options, and the file when given.
std::vector<std::string> JobArgs(const std::string& options = "", const std::string& file = "");

std::string ReadFile(const std::string& path);
