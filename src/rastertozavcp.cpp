// Process entry of the CUPS filter.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Job/JobInfo.h"
#include "Log/Logger.h"
#include "RasterProc.h"

namespace {

// Shared by pointer with the driver, which reads it between steps.
int Canceled = 0;

void CancelJob(int) {
    Canceled = 1;
}

// A missing standard descriptor would be taken by the next file opened (the log, a mask), and
// printer data or spooler messages would land in it. Returns whether standard output was open.
bool OpenStandardDescriptors() {
    bool outputOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == 1)
            outputOpen = false;
        // The lower descriptors are open by now, so this one is the lowest free.
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
    return outputOpen;
}

unsigned g_pauseMs = 1000;

void Pause() {
    timespec t{static_cast<time_t>(g_pauseMs / 1000),
               static_cast<long>(g_pauseMs % 1000) * 1000000};
    // A SIGTERM ends the wait early, as it ends sleep().
    nanosleep(&t, nullptr);
}

const char* Setting(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The settings CUPS passes with SetEnv in cupsd.conf; without them the built-in defaults.
void ApplySettings() {
    if (const char* root = Setting("ZAVCP_CONFIG_ROOT")) {
        std::string path = root;
        if (path.back() != '/')
            path += '/';
        RasterProc::SetConfigRoot(path);
        LOGD("Configuration root: %s", path.c_str());
    }
    if (const char* pause = Setting("ZAVCP_PAGE_PAUSE_MS")) {
        char* end = nullptr;
        errno = 0;
        unsigned long ms = strtoul(pause, &end, 10);
        if (*end != '\0' || errno != 0 || ms > 60000 || *pause == '-') {
            LOGW("ZAVCP_PAGE_PAUSE_MS=%s is not 0 to 60000 milliseconds; pausing %u ms.", pause,
                 g_pauseMs);
            return;
        }
        g_pauseMs = static_cast<unsigned>(ms);
        RasterProc::SetPause(Pause);
        LOGD("Pause after each page: %u ms", g_pauseMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool outputOpen = OpenStandardDescriptors();
    struct sigaction action = {};
    action.sa_handler = CancelJob;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    Canceled = 0;

    if (const char* folder = Setting("ZAVCP_LOG_DIR"))
        RasterProc::SetLogFolder(folder);
    RasterProc* proc = RasterProc::CreateInstance(argc, argv, &Canceled);
    if (proc == nullptr) {
        LOGD("Create RasterProc instance failed!!");
        fprintf(stderr, "ERROR: Create RasterProc instance failed\n");
        return 1;
    }
    ApplySettings();
    if (!outputOpen)
        proc->OutputWasClosed();
    proc->Process();
    int status = proc->ExitStatus();
    delete proc;
    return status;
}
