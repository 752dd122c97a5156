#include "Printer/CardPrinter.h"

#include "Command/CmdHandler.h"
#include "Log/Logger.h"
#include "Ribbon/RbnK.h"
#include "Ribbon/RbnK2Plastic.h"
#include "Ribbon/RbnK3Paper.h"
#include "Ribbon/RbnRW.h"
#include "Ribbon/RbnYMCFK.h"
#include "Ribbon/RbnYMCK.h"
#include "Ribbon/RbnYMCKH.h"
#include "Ribbon/RbnYMCKHalf.h"
#include "Ribbon/RbnYMCKI.h"
#include "Ribbon/RbnYMCKK.h"
#include "Ribbon/RbnYMCKO.h"
#include "Ribbon/RbnYMCKOHalf.h"
#include "Ribbon/RbnYMCKS.h"
#include "Ribbon/RbnYMCKSI.h"
#include "Ribbon/RbnYMCS.h"
#include "Ribbon/RbnYMCSK.h"
#include "Ribbon/RbnYMCWK.h"

namespace {

template <class T>
RbnType* Make(JobInfo const& info, xImage* page) {
    return new T(info, page);
}

struct RibbonRow {
    rbn_type_e ribbon;
    const char* text;
    RbnType* (*make)(JobInfo const&, xImage*);
};

const RibbonRow kRibbons[] = {
    {RBN_YMCK, "Create ribbon ymck", Make<RbnYMCK>},
    {RBN_YMCKK, "Create ribbon ymckk", Make<RbnYMCKK>},
    {RBN_YMCK_HALF, "Create ribbon ymck-half", Make<RbnYMCKHalf>},
    {RBN_YMCKO, "Create ribbon ymcko", Make<RbnYMCKO>},
    {RBN_YMCKH, "Create ribbon ymckh", Make<RbnYMCKH>},
    {RBN_YMCFK, "Create ribbon ymcfk", Make<RbnYMCFK>},
    {RBN_YMCKI, "Create ribbon ymcki", Make<RbnYMCKI>},
    {RBN_K, "Create ribbon K-Only", Make<RbnK>},
    {RBN_YMCKO_HALF, "Create ribbon ymcko-half", Make<RbnYMCKOHalf>},
    {RBN_YMCS, "Create ribbon ymcs", Make<RbnYMCS>},
    {RBN_YMCSK, "Create ribbon ymcsk", Make<RbnYMCSK>},
    {RBN_YMCKS, "Create ribbon ymcks", Make<RbnYMCKS>},
    {RBN_YMCKSI, "Create ribbon ymcksi", Make<RbnYMCKSI>},
    {RBN_YMCWK, "Create ribbon ymcwk", Make<RbnYMCWK>},
    {RBN_K2_PLASTIC, "Create ribbon K2-Plastic", Make<RbnK2Plastic>},
    {RBN_K3_PAPER, "Create ribbon K3-Paper", Make<RbnK3Paper>},
};

}  // namespace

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

RbnType* CardPrinter::CreateRibbon(xImage* page) {
    if (!m_jobInfo.Model().colour) {
        LOGD("Create ribbon rw");
        return new RbnRW(m_jobInfo, page);
    }
    for (const RibbonRow& row : kRibbons) {
        if (row.ribbon == m_jobInfo.Ribbon()) {
            LOGD("%s", row.text);
            return row.make(m_jobInfo, page);
        }
    }
    LOGE("Create ribbon failed");
    return nullptr;
}

bool CardPrinter::SetRibbon(xImage* page) {
    m_failure.clear();
    std::unique_ptr<RbnType> handler(CreateRibbon(page));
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
    return m_pRbnType[side] && m_pRbnType[side]->SideVaild();
}

bool CardPrinter::SendSide(RbnType& handler, int side, bool split) {
    if (!split)
        return handler.SendOnePage();
    return side == FRONT ? handler.SendSplitFirstPart() : handler.SendSplitSecondPart();
}

bool CardPrinter::Usable(RbnType& handler) {
    m_failure = handler.FailureReason();
    if (m_failure.empty())
        return true;
    handler.ReleasePage();
    return false;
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
