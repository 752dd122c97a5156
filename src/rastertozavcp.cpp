// Process entry of the CUPS filter.
#include <csignal>
#include <cstdio>

#include "Log/Logger.h"
#include "RasterProc.h"

namespace {

// Shared by pointer with the driver, which reads it between steps.
int Canceled = 0;

void CancelJob(int) {
    Canceled = 1;
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action = {};
    action.sa_handler = CancelJob;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    Canceled = 0;

    RasterProc* proc = RasterProc::CreateInstance(argc, argv, &Canceled);
    if (proc == nullptr) {
        LOGD("Create RasterProc instance failed!!");
        fprintf(stderr, "ERROR: Create RasterProc instance failed\n");
        return 1;
    }
    proc->Process();
    int status = proc->ExitStatus();
    delete proc;
    return status;
}
