/*
 * Turns a decoded event into a list of fields, each with a key, a number and perhaps a word for
 * it. Describe chooses the parameters by command and appends them through the Add helpers, which
 * read them from the event by name. Where a table is given, the number is also looked up there; a
 * number the table lacks is kept without a word, so unknown codes are not lost. The order of the
 * calls is the order of the fields.
 */
#include "inspect/Words.h"

namespace zvinspect {
namespace {

using zvdec::Command;
using zvdec::Event;

struct Name {
    long long value;
    const char* word;
};

const Name kRibbons[] = {
    {0, "YMCK"},        {1, "YMCKK"},  {2, "YMCK-half"},   {4, "YMCKO"},
    {5, "YMCKH"},       {6, "YMCFK"},  {7, "YMCKI"},       {10, "K"},
    {13, "YMCKO-half"}, {24, "YMCS"},  {25, "YMCSK"},      {26, "YMCKS"},
    {28, "YMCKSI"},     {32, "YMCWK"}, {35, "K2-plastic"}, {36, "K3-paper"},
};
const Name kDpi[] = {{0, "none"}, {1, "300x300"}, {2, "300x600"}, {4, "300x1200"}};
const Name kFeed[] = {{0, "default"}};
const Name kPrintType[] = {{0, "normal"}, {1, "split"}};
const Name kTurn[] = {{0, "turn-over"}, {1, "twice-transfer"}};
const Name kTransfer[] = {{0, "content"}, {1, "blank"}};
const Name kCardType[] = {{0, "default"}};
const Name kCardTypeMode[] = {{0, "card-start"}, {1, "card-end"}};

// Taking the table by reference lets N follow its length, so rows can be added without changing a
// count. Null means no row matched.
template <size_t N>
const char* Find(const Name (&table)[N], long long value) {
    for (const Name& n : table)
        if (n.value == value)
            return n.word;
    return nullptr;
}

// A decoded field under a new name, worded by `table` when given.
template <size_t N>
void Add(std::vector<Field>& out, const Event& e, const char* from, const char* key,
         const Name (&table)[N]) {
    // The word starts empty and is set only on a match: ribbon 4 gets "YMCKO", while ribbon 3 has
    // no row and stays a bare number.
    Field f{key, e.Param(from), true, ""};
    if (const char* w = Find(table, f.value))
        f.word = w;
    out.push_back(f);
}

void Add(std::vector<Field>& out, const Event& e, const char* from, const char* key) {
    out.push_back(Field{key, e.Param(from), true, ""});
}

void AddText(std::vector<Field>& out, const char* key, const std::string& text) {
    // The 0 is a filler; numeric is false, so the text alone counts.
    out.push_back(Field{key, 0, false, text});
}

void AddLetter(std::vector<Field>& out, const Event& e, const char* key) {
    Field f{key, e.Param("letter"), true, ""};
    // Only visible ASCII gets a word: 0x41 gives "A", while a space, 0x7F or a control code stays
    // a number. The range also keeps the cast to char from losing bits.
    if (f.value > 0x20 && f.value < 0x7F)
        f.word = std::string(1, static_cast<char>(f.value));
    out.push_back(f);
}

}  // namespace

std::vector<Field> Describe(const Event& e) {
    std::vector<Field> out;
    switch (e.command) {
        case Command::FeedCard:
            if (!e.extended)  // the extended frame does not carry the feed mode
                Add(out, e, "type", "feed", kFeed);
            break;
        case Command::SetYMC:
        case Command::SetK:
        case Command::SetO:
            Add(out, e, "x", "x");
            Add(out, e, "y", "y");
            Add(out, e, "width", "width");
            Add(out, e, "height", "height");
            // The parameter is called mode in the event but listed as dpi, so 2 reads as 300x600.
            Add(out, e, "mode", "dpi", kDpi);
            break;
        case Command::ColorData:
            // The panel comes from the event's text and has no number.
            AddText(out, "panel", e.text);
            Add(out, e, "width", "width");
            Add(out, e, "height", "height");
            Add(out, e, "top", "top");
            Add(out, e, "rbn", "ribbon", kRibbons);
            Add(out, e, "printType", "print", kPrintType);
            if (!e.extended)
                Add(out, e, "side", "side");
            Add(out, e, "size", "data");
            break;
        case Command::ReverseCard:
            // An extended event gives an empty list here, as it does for FeedCard.
            if (!e.extended)
                Add(out, e, "value", "turn", kTurn);
            break;
        case Command::Transfer:
            Add(out, e, "value", "transfer", kTransfer);
            break;
        case Command::CardType:
            Add(out, e, "type", "card", kCardType);
            Add(out, e, "mode", "mode", kCardTypeMode);
            break;
        case Command::RWCardType:
            AddText(out, "card", e.text);
            break;
        case Command::RWCardOutput:
            AddLetter(out, e, "output");
            break;
        case Command::RWCardInput:
            AddLetter(out, e, "input");
            break;
        case Command::RWPrintTemperature:
            Add(out, e, "value", "print-temperature");
            break;
        case Command::RWContrast:
            Add(out, e, "value", "contrast");
            break;
        case Command::RWPrintSpeed:
            Add(out, e, "value", "speed");
            break;
        case Command::RWErasingTemperature:
            Add(out, e, "value", "erase-temperature");
            break;
        case Command::RWEnter:
            // The command itself says everything, so no parameter is read.
            AddText(out, "mode", "enter");
            break;
        case Command::RWLeave:
            AddText(out, "mode", "leave");
            break;
        case Command::RWImageData:
        case Command::RWEraseImageData:
            Add(out, e, "size", "data");
            break;
        // Commands without a case yield no fields, which is not an error.
        default:
            break;
    }
    return out;
}

}  // namespace zvinspect
