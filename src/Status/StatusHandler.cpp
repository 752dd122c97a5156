#include "Status/StatusHandler.h"

#include <unistd.h>

#include <cstring>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "RasterProc.h"

namespace {

constexpr unsigned int kBusyPrinting = 0x4D000101;
constexpr unsigned int kBusyOther = 0x4D000A01;

}  // namespace

int* StatusHandler::s_Cancel = nullptr;

StatusHandler::StatusHandler()
    : m_recvBuf(), m_status(), m_pCmdHandler(nullptr), m_pause([] { sleep(1); }) {}

unsigned int StatusHandler::MainStatus() const {
    return ByteToUint(m_status + 16, 4);
}
unsigned int StatusHandler::ErrorStatus() const {
    return ByteToUint(m_status + 24, 4);
}
unsigned int StatusHandler::WarningStatus() const {
    return ByteToUint(m_status + 28, 4);
}

unsigned char StatusHandler::operator[](int i) const {
    return m_recvBuf[i < 0 ? 0 : i >= kLen ? kLen - 1 : i];
}

bool StatusHandler::GetStatus() {
    if (!m_pCmdHandler)
        return false;
    unsigned long len = kLen;
    if (!m_pCmdHandler->GetStatus(m_recvBuf, len))
        return false;
    std::memcpy(m_status, m_recvBuf, kLen);
    LOGD("Main status: 0x%08x, Remain buf: %d", MainStatus(), RemainBuf());
    LOGD("Error status: 0x%08x, Warning: 0x%08x", ErrorStatus(), WarningStatus());
    return true;
}

bool StatusHandler::Check() {
    for (;;) {
        if (Cancelled())
            return false;
        m_pause();
        // A cancel during the pause must not start another wait for the printer.
        if (Cancelled() || !GetStatus())
            return false;
        unsigned int main = MainStatus();
        if (!HasError() && main != kBusyPrinting && main != kBusyOther && IsBufEnough())
            return true;
    }
}
