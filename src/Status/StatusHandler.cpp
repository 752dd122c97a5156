#include "Status/StatusHandler.h"

#include <unistd.h>

#include <cstring>

#include "Command/CmdHandler.h"
#include "Log/Logger.h"

namespace {

constexpr unsigned int kBusyPrinting = 0x4D000101;
constexpr unsigned int kBusyOther = 0x4D000A01;

unsigned int Word(const unsigned char* p) {
    return static_cast<unsigned int>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

int* StatusHandler::s_Cancel = nullptr;

StatusHandler::StatusHandler()
    : m_recvBuf(), m_status(), m_pCmdHandler(nullptr), m_pause([] { sleep(1); }) {}

unsigned int StatusHandler::MainStatus() const { return Word(m_status + 16); }
unsigned int StatusHandler::ErrorStatus() const { return Word(m_status + 24); }
unsigned int StatusHandler::WarningStatus() const { return Word(m_status + 28); }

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
