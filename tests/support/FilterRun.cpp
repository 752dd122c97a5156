/*
 * Runs the filter as a child on pipes, feeds its input and gathers its output, messages, exit
 * state and log. Run picks the log folder, opens the pipes and forks; in the child, StartChild
 * arranges descriptors and environment and then calls execve. The parent polls until the output
 * pipes end or time runs out, and only then reaps the child and reads the log. A descriptor set to
 * -1 is finished, and that is how the steps of the loop know what is left.
 */
#include "support/FilterRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

std::vector<std::string> JobArgs(const std::string& options, const std::string& file) {
    std::vector<std::string> args = {"1", "tester", "title", "1", options};
    if (!file.empty())
        args.push_back(file);
    return args;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// Moves the descriptor above the ones the child is about to fill.
int Lift(int fd) {
    // -1 passes through, so a missing back channel stays missing. The lifted copy closes itself at
    // execve; the dup2 copies on 0 to 3 stay open.
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

// The variables the filter reads, set for this run alone.
bool Ours(const char* e) {
    for (const char* name :
         {"PPD=", "ZAVCP_LOG_DIR=", "ZAVCP_CONFIG_ROOT=", "ZAVCP_PAGE_PAUSE_MS="})
        if (strncmp(e, name, strlen(name)) == 0)
            return true;
    return false;
}

// Every source is lifted before the first dup2, as one lying in 0 to 3 could be overwritten: with
// `out` at 0, dup2(in, 0) would replace it.
[[noreturn]] void StartChild(const FilterRun& run, const std::string& logFolder, int in, int out,
                             int err, int back) {
    in = Lift(in);
    out = Lift(out);
    err = Lift(err);
    back = Lift(back);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (back >= 0) {
        dup2(back, 3);
    } else {
        close(3);
    }
    for (int fd : run.closedFds)
        close(fd);
    std::vector<std::string> env;
    // Inherited values of the filter's variables are dropped, so a run without a PPD has none even
    // if the test's own environment does.
    for (char** e = environ; *e != nullptr; ++e) {
        if (!Ours(*e))
            env.emplace_back(*e);
    }
    if (run.ppd)
        env.push_back("PPD=" + *run.ppd);
    env.push_back("ZAVCP_LOG_DIR=" + logFolder);
    if (!run.configRoot.empty())
        env.push_back("ZAVCP_CONFIG_ROOT=" + run.configRoot);
    if (run.pauseMs >= 0)
        env.push_back("ZAVCP_PAGE_PAUSE_MS=" + std::to_string(run.pauseMs));
    env.insert(env.end(), run.env.begin(), run.env.end());
    // Pointers are taken only once `env` is complete, because a growing vector may move its
    // strings.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = run.args;
    args.insert(args.begin(), run.filter);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execve(run.filter.c_str(), argv.data(), envp.data());
    // Reached only if execve fails; the caller then sees exit status 127, and _exit leaves the
    // stdio buffers copied from the parent unflushed.
    _exit(127);
}

// The log as the filter left it; a planted FIFO or link is no log and must not block us.
std::string ReadLog(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    return ReadFile(path);
}

// Does one read per call. End of file or a real error closes the descriptor and sets the caller's
// variable to -1; an interrupted read is left for the next poll.
void Drain(int& fd, std::string& sink) {
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

FilterResult FilterRun::Run() const {
    // Writing to a child that has stopped reading then fails with EPIPE instead of killing the
    // test.
    signal(SIGPIPE, SIG_IGN);
    FilterResult result;
    std::string scratch;
    std::string folder = logFolder;
    if (folder.empty()) {
        mkdir(ZAVCP_TEST_TMP, 0755);
        std::string pattern = std::string(ZAVCP_TEST_TMP) + "/run-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            return result;
        scratch = pattern;
        folder = scratch + "/zv_log";
    }
    const std::string logPath = folder + "/cp.log";
    int inPipe[2], outPipe[2] = {-1, -1}, errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    if (stdoutFd < 0 && pipe2(outPipe, O_CLOEXEC) != 0)
        return result;

    pid_t pid = fork();
    if (pid == 0)
        StartChild(*this, folder, stdinFd < 0 ? inPipe[0] : stdinFd,
                   stdoutFd < 0 ? outPipe[1] : stdoutFd, errPipe[1], backChannelFd);
    // The parent gives up the child's ends: a write end still open here would keep the output
    // pipes from reaching end of file.
    close(inPipe[0]);
    close(errPipe[1]);
    if (outPipe[1] >= 0)
        close(outPipe[1]);
    if (pid < 0) {
        close(inPipe[1]);
        close(errPipe[0]);
        if (outPipe[0] >= 0)
            close(outPipe[0]);
        return result;
    }

    int inFd = inPipe[1];
    int outFd = outPipe[0];
    int errFd = errPipe[0];
    // A blocking write of a large input could stall here while the child waits for its own full
    // output pipe to be emptied.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
    std::string feed = input;
    size_t written = 0;
    if (stdinFd >= 0) {
        close(inFd);
        inFd = -1;
    }
    auto start = std::chrono::steady_clock::now();
    bool termSent = false;
    while (outFd >= 0 || errFd >= 0) {
        int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
        if (elapsed > timeoutMs) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // Checked before the input is closed, so that `inputAfterTerm` joins the feed in time. The
        // log is read again on each pass until the text appears.
        if (!termSent && !termAfterLog.empty() &&
            ReadLog(logPath).find(termAfterLog) != std::string::npos) {
            kill(pid, SIGTERM);
            termSent = true;
            feed += inputAfterTerm;
        }
        // With empty input, 0 == 0 holds on the first pass and the child sees end of file at once,
        // unless the input is held.
        if (inFd >= 0 && written == feed.size() && (!holdInputUntilTerm || termSent)) {
            close(inFd);
            inFd = -1;
        }
        pollfd fds[3];
        nfds_t n = 0;
        // A held pipe with nothing left to write stays out of the poll, which would otherwise
        // return at once each time and spin.
        if (inFd >= 0 && written < feed.size())
            fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0)
            fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[n++] = {errFd, POLLIN, 0};
        if (poll(fds, n, 10) <= 0)
            continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == inFd) {
                ssize_t k = write(inFd, feed.data() + written, feed.size() - written);
                // A write may take only part of the data; the rest goes out on later passes.
                if (k > 0)
                    written += static_cast<size_t>(k);
                if (k < 0 && errno != EAGAIN && errno != EINTR) {
                    close(inFd);
                    inFd = -1;
                }
            } else if (fds[i].fd == outFd) {
                Drain(outFd, result.out);
            } else {
                Drain(errFd, result.err);
            }
        }
    }
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0)
            close(fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.log = ReadLog(logPath);
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return result;
}
