#include "Printer/CardPrinter.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/PanelRibbon.h"
#include "Ribbon/RbnRW.h"

CardPrinter::CardPrinter(JobInfo const& info) : m_jobInfo(info) {}

CardPrinter::~CardPrinter() {
    struct Slot {
        std::unique_ptr<RbnType>& handler;
        const char* text;
    };
    Slot slots[] = {
        {m_pRbnType[FRONT], "Delete rbnType front"},
        {m_pRbnType[BACK], "Delete rbnType back"},
        {m_pRbnType2[FRONT], "Delete rbnType2 front"},
        {m_pRbnType2[BACK], "Delete rbnType2 back"},
    };
    for (Slot& slot : slots) {
        if (slot.handler) {
            LOGD("%s", slot.text);
            slot.handler.reset();
        }
    }
}

void CardPrinter::SetJobInfo(JobInfo const& info) {
    m_jobInfo = info;
}

void CardPrinter::SetCmdHandler(CmdHandler* handler) {
    m_pCmdHandler = handler;
}

std::unique_ptr<RbnType> CardPrinter::CreateRibbon(std::unique_ptr<xImage> page) {
    if (!m_jobInfo.Model().colour) {
        LOGD("Create ribbon rw");
        return std::make_unique<RbnRW>(m_jobInfo, std::move(page));
    }
    const RibbonRow* row = FindRibbon(m_jobInfo.Ribbon());
    if (row == nullptr) {
        LOGE("Create ribbon failed");
        return nullptr;
    }
    LOGD("%s", row->createLog);
    return std::make_unique<PanelRibbon>(m_jobInfo, std::move(page), *row);
}

bool CardPrinter::SetRibbon(std::unique_ptr<xImage> page) {
    m_failure.clear();
    std::unique_ptr<RbnType> handler = CreateRibbon(std::move(page));
    if (!handler)
        return false;
    handler->SetJobInfo(m_jobInfo);
    handler->SetCmdHandler(m_pCmdHandler);
    handler->CombiMask(nullptr);
    // A side that lacks what it needs is not built further.
    if (handler->FailureReason().empty())
        handler->CreatePage();
    if (!Usable(*handler))
        return false;
    m_pRbnType[m_jobInfo.Side()] = std::move(handler);
    return true;
}

bool CardPrinter::Print() {
    if (m_jobInfo.IsSimplex()) {
        LOGD("Print simplex");
        return PrintSimplex();
    }
    LOGD("Print duplex");
    return PrintDuplex();
}

bool CardPrinter::PrintDuplex() {
    if (m_jobInfo.IsOddPage()) {
        LOGD("Is odd page, do nothing.");
        return true;
    }
    LOGD("Print duplex normal");
    return PrintDuplexNormal();
}

bool CardPrinter::PrintDuplexNormal() {
    return true;
}

bool CardPrinter::IsPresent(int side) const {
    return m_pRbnType[side] && m_pRbnType[side]->HasInk();
}

bool CardPrinter::SendSide(RbnType& handler, int side, bool split) {
    if (!split)
        return handler.SendOnePage();
    return side == FRONT ? handler.SendSplitFirstPart() : handler.SendSplitSecondPart();
}

bool CardPrinter::Usable(const RbnType& handler) {
    m_failure = handler.FailureReason();
    return m_failure.empty();
}

bool CardPrinter::EjectFailedCard() {
    LOGE("Page %d: the card failed after it was fed; ejecting it", m_jobInfo.CurrentPage());
    if (!SendEject())
        LOGW("Page %d: the eject of the failed card did not go out", m_jobInfo.CurrentPage());
    return false;
}

bool CardPrinter::SendEject() {
    return m_pCmdHandler->wOutCard();
}
