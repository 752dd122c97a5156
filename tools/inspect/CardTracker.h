// Card bookkeeping over a decoded command stream: which card and side every command
// belongs to, and a summary of each card when it is complete.
//
// A card opens with a feed (or, on printers that take no feed command, with its first
// command) and ends with its eject; the card-type command that follows an eject on the
// retransfer printers still belongs to the ejected card. Status requests belong to no
// card. A turn-over switches the side; the extra turn of a twice-transfer step does not,
// so its blank transfer lands on the side being printed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoder/StreamDecoder.h"

namespace zvinspect {

enum class Side { Front, Back };
const char* SideName(Side side);  // "front", "back"

struct Placement {
    int card = 0;  // 1, 2, ...; 0 for commands outside every card
    Side side = Side::Front;
    bool turnsOver = false;  // a turn command that switches the side
};

struct CardSummary {
    struct Panel {
        Side side;
        std::string name;
    };
    int number = 0;
    uint64_t offset = 0;  // first and one past the last byte of the card's commands
    uint64_t end = 0;
    std::vector<Panel> panels;
    int turnOvers = 0;
    int twiceTransferTurns = 0;
    int contentTransfers = 0;
    int blankTransfers = 0;
    bool ejected = false;
    int problems = 0;  // bad commands inside the card

    int Sides() const;  // sides that received a panel
};

// Name under which a panel command's bitmap is shown; empty for other commands.
std::string PanelName(const zvdec::Event& e);

class CardSink {
public:
    virtual ~CardSink() = default;
    virtual void OnCommand(const zvdec::Event& e, const Placement& where) = 0;
    virtual void OnCardEnd(const CardSummary& card) = 0;
};

class CardTracker {
public:
    explicit CardTracker(CardSink& sink) : m_sink(sink) {}

    // Commands in stream order; the sink hears of them in the same order, a turn command
    // of the extended frames (which carry no turn value) once the command after it is known.
    void Push(zvdec::Event e);
    void Finish();

    // A retransfer printer's stream: card-type commands or extended frames were seen.
    bool Retransfer() const { return m_retransfer; }

private:
    struct Recent {
        zvdec::Command command = zvdec::Command::None;
        long long value = -1;
        bool twiceTurn = false;
    };
    void Place(zvdec::Event e, std::optional<bool> twiceTurn);
    void ResolveHeld(const zvdec::Event* next);
    void Open(uint64_t offset);
    void Close();

    CardSink& m_sink;
    bool m_retransfer = false;
    bool m_open = false;
    CardSummary m_card;
    Side m_side = Side::Front;
    int m_cards = 0;
    Recent m_prev;  // the last two commands of the open card
    Recent m_prev2;
    std::optional<zvdec::Event> m_heldTurn;
};

}  // namespace zvinspect
