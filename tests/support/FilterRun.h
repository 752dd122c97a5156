// Runs the built filter as a child process and collects what it leaves behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FilterResult {
    int exitStatus = -1;  // the exit code; -1 when the child did not exit by itself
    int signal = 0;       // the signal that ended the child, if any
    bool timedOut = false;
    std::string out;  // standard output, unless the caller supplied its own descriptor
    std::string err;
    std::string log;  // the log file cp.log after the run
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
    // The filter's log folder (ZAVCP_LOG_DIR); empty: a fresh one of this run's own, removed
    // after the run, so runs never share a log.
    std::string logFolder;
    // The configuration root (ZAVCP_CONFIG_ROOT); empty: the filter's built-in one.
    std::string configRoot;
    // The pause after each page (ZAVCP_PAGE_PAUSE_MS); negative: the filter's own second.
    int pauseMs = 0;
    // More environment variables, NAME=value.
    std::vector<std::string> env;
    // Standard descriptors the child starts without.
    std::vector<int> closedFds;

    FilterResult Run() const;
    // The same as Run(); for callers that serve the descriptors themselves.
    FilterResult RunOnce() const { return Run(); }
};

// The spooler's arguments: job-id user title copies options, and the file when given.
std::vector<std::string> JobArgs(const std::string& options = "", const std::string& file = "");

std::string ReadFile(const std::string& path);
