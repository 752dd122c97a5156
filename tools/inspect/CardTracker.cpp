/*
 * Sorts decoded printer commands into cards and sides and passes them on to a sink. Push places a
 * command at once, except a valid extended turn, which waits in m_heldTurn until the command after
 * it helps to tell its kind. Place opens or closes the card, updates its side and counts, and
 * reports the command. Finish has to follow the last Push, because it releases a waiting turn and
 * closes the last card.
 */
#include "inspect/CardTracker.h"

namespace zvinspect {

using zvdec::Command;
using zvdec::Event;

const char* SideName(Side side) {
    return side == Side::Front ? "front" : "back";
}

int CardSummary::Sides() const {
    // Front is index 0 and back index 1. Three front panels and one back panel give 1 + 1 = 2; a
    // card without panels gives 0.
    bool seen[2] = {false, false};
    for (const Panel& p : panels)
        seen[p.side == Side::Back] = true;
    return seen[0] + seen[1];
}

std::string PanelName(const Event& e) {
    switch (e.command) {
        case Command::ColorData:
            return e.text;
        // The rewritable printer's data commands carry no name; these are the names the
        // colour-and-rewritable printer gives the same two bitmaps.
        case Command::RWImageData:
            return "WrBitMap";
        case Command::RWEraseImageData:
            return "ErBitMap";
        default:
            return std::string();
    }
}

namespace {

bool IsBlankTransfer(Command c, long long value) {
    return c == Command::Transfer && value == 1;
}

}  // namespace

void CardTracker::Push(Event e) {
    // The held turn goes first: the sink expects stream order, and a feed placed before it would
    // open a new card and take the turn along.
    ResolveHeld(&e);
    if (e.command == Command::ReverseCard && e.extended && e.Ok()) {
        m_heldTurn = std::move(e);
        return;
    }
    std::optional<bool> twice;
    if (e.command == Command::ReverseCard)
        twice = e.Param("value") == 1;
    Place(std::move(e), twice);
}

void CardTracker::Finish() {
    ResolveHeld(nullptr);
    if (m_open)
        Close();
}

// A turn without a value: the turn of a twice-transfer step sits next to the step's blank
// transfer. In "turn, blank transfer, turn" one of the two turns is the turn-over; which
// one it is does not change the side any panel lands on.
void CardTracker::ResolveHeld(const Event* next) {
    if (!m_heldTurn)
        return;
    // Traced for turn, blank transfer, turn: the first turn sees the blank transfer next and is
    // the twice-transfer one. The second finds it in m_prev and that turn in m_prev2, so it is the
    // turn-over.
    bool twice = false;
    if (next && next->Ok() && IsBlankTransfer(next->command, next->Param("value")))
        twice = true;
    else if (IsBlankTransfer(m_prev.command, m_prev.value))
        twice = !(m_prev2.command == Command::ReverseCard && m_prev2.twiceTurn);
    Event held = std::move(*m_heldTurn);
    m_heldTurn.reset();
    Place(std::move(held), twice);
}

void CardTracker::Open(uint64_t offset) {
    m_open = true;
    m_card = CardSummary();
    m_card.number = ++m_cards;
    m_card.offset = offset;
    m_card.end = offset;
    m_side = Side::Front;
    m_prev = Recent();
    m_prev2 = Recent();
}

void CardTracker::Close() {
    m_open = false;
    m_sink.OnCardEnd(m_card);
}

void CardTracker::Place(Event e, std::optional<bool> twiceTurn) {
    if (e.extended || e.command == Command::CardType)
        m_retransfer = true;
    const bool ejected = m_open && m_card.ejected;
    bool inCard = true;
    if (!e.Ok()) {
        // Bad input neither opens nor closes a card; it stays with the card it interrupts.
        inCard = m_open && !ejected;
    } else {
        switch (e.command) {
            case Command::GetStatus:
                inCard = false;
                if (ejected)
                    Close();
                break;
            case Command::FeedCard:
                if (m_open)
                    Close();
                Open(e.offset);
                break;
            case Command::CardType:
                // Mode 1 right after the eject stays with the ejected card; with another mode the
                // command starts the next card.
                if (ejected && e.Param("mode") == 1)
                    break;
                [[fallthrough]];
            default:
                if (ejected)
                    Close();
                if (!m_open)
                    Open(e.offset);
                break;
        }
    }
    Placement where;
    if (inCard) {
        where.card = m_card.number;
        const long long value = e.Param("value");
        // A bad command counts as None here, so it cannot turn, transfer or eject, but its panel
        // name and problem are still recorded below.
        switch (e.Ok() ? e.command : Command::None) {
            case Command::ReverseCard:
                if (twiceTurn.value_or(false)) {
                    ++m_card.twiceTransferTurns;
                } else {
                    ++m_card.turnOvers;
                    m_side = m_side == Side::Front ? Side::Back : Side::Front;
                    where.turnsOver = true;
                }
                break;
            case Command::Transfer:
                ++(value == 0 ? m_card.contentTransfers : m_card.blankTransfers);
                break;
            case Command::OutCard:
            case Command::RWCardOut:
                m_card.ejected = true;
                break;
            default:
                break;
        }
        where.side = m_side;
        const std::string panel = PanelName(e);
        if (!panel.empty())
            m_card.panels.push_back({m_side, panel});
        if (!e.Ok())
            ++m_card.problems;
        m_card.end = e.offset + e.length;
        m_prev2 = m_prev;
        m_prev = Recent{e.command, value, twiceTurn.value_or(false)};
    }
    // Any card this command ended was reported above, so the sink gets OnCardEnd before the
    // command that opens the next card.
    m_sink.OnCommand(e, where);
}

}  // namespace zvinspect
