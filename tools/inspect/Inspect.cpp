/*
 * Turns a printer command stream into a listing, as text or JSON, and on request into PNG pictures
 * of the panels. InspectMain reads the arguments and opens the input; Inspect feeds it in chunks
 * to the decoder and pushes the resulting events into an Inspector. That class runs them through a
 * CardTracker, which calls back with the card and side of each command, and there the listing line
 * is written and the panel is drawn. Errors of the stream are gathered in the totals, while failed
 * pictures set a separate flag; both decide the exit status after Finish.
 */
#include "inspect/Inspect.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Model/Model.h"
#include "decoder/StreamDecoder.h"
#include "inspect/CardTracker.h"
#include "inspect/PanelImage.h"
#include "inspect/PngWriter.h"
#include "inspect/Words.h"

namespace zvinspect {

const char* const kUsage =
    "Usage: zavcp-inspect [--model N] [--png DIR] [--json] FILE|-\n"
    "\n"
    "Reads a command stream that rastertozavcp wrote for a card printer (FILE, or standard\n"
    "input for -) and lists its commands in order: offset, card and side, command, its\n"
    "parameters, the bitmap that follows it, and for the extended frames of model 241 the\n"
    "frame number and both checksums. A summary per card follows: panels per side, sides,\n"
    "turn-overs, transfers and the eject.\n"
    "\n"
    "  --model N  printer model: 120, 121, 122, 123, 240, 241 or 350. Without it the\n"
    "             stream's own commands tell the printer family.\n"
    "  --png DIR  write every panel as DIR/card<N>-<side>-<panel>.png, ink on white, and\n"
    "             a preview of every card side as DIR/card<N>-<side>-preview.png;\n"
    "             DIR and the folders above it are made when missing\n"
    "  --json     the listing as JSON\n"
    "  --help     this text\n"
    "\n"
    "Bad input (a truncated command, an unknown command byte, a length beyond the file,\n"
    "a wrong checksum) is listed at its offset with ERROR and the reason.\n"
    "\n"
    "Exit status: 0 the stream is sound; 1 it holds bad input or a card that was not\n"
    "ejected; 2 usage error, unreadable input or a picture that could not be written.\n";

namespace {

using zvdec::Command;
using zvdec::Event;
using zvdec::Problem;

constexpr size_t kReadChunk = 64 * 1024;

// Bytes of a rewritable bitmap row: the model's, else model 121's.
size_t RewritableRowBytesOf(int number) {
    // A number that FindModel does not know, and a model without a rewritable width, both end at
    // the row size of model 121. The fallback dereferences the result directly, so 121 has to stay
    // in the model table.
    const ModelInfo* model = FindModel(number);
    return model != nullptr && model->rewritableWidth != 0 ? RewritableRowBytes(*model)
                                                           : RewritableRowBytes(*FindModel(121));
}

// What the inspector adds to a command's line.
struct Extra {
    bool panel = false;
    long long bytes = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    std::string png;    // picture file, name only
    std::string noPng;  // why a picture was asked for but not drawn
};

struct Totals {
    uint64_t commands = 0;
    uint64_t problems = 0;
    int cards = 0;
    int notEjected = 0;
};

// Two digits per byte with single spaces between, so the bytes 1B and 0A become "1B 0A". The
// buffer of 4 is exactly a space, two digits and the terminating zero.
std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

// Stream text (panel names, card words) may hold any byte; a space would split its field.
std::string Printable(const std::string& s) {
    // The backslash is escaped as well, so an escape in the output cannot be mistaken for stream
    // text. A name "a b" is printed as a\x20b.
    std::string out;
    char b[8];
    for (unsigned char c : s) {
        if (c > 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        }
    }
    return out;
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    char b[8];
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(b, sizeof b, "\\u%04X", c);
            out += b;
        }
    }
    return out + "\"";
}

// File names take only letters, digits, '-' and '_' from the stream.
std::string FileWord(const std::string& s) {
    // Dots and slashes become '_', which keeps the file inside the picture folder: "../x" turns
    // into "___x". The loop variable is unsigned because isalnum is undefined for negative values.
    std::string out;
    for (unsigned char c : s)
        out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return out.empty() ? "_" : out;
}

std::string ProblemText(const Event& e) {
    // The branches go from the special to the general: undecodable bytes have no command and show
    // their first bytes, with " ..." when the run is longer than the kept head. A run of 12 bytes
    // shows 8 and the dots. Problems without a branch give only their name, as does a wrong
    // checksum outside the extended frames.
    std::string text = zvdec::ProblemName(e.problem);
    if (e.command == Command::None)
        text += " (" + std::to_string(e.length) + " bytes: " + Hex(e.head) +
                (e.length > e.head.size() ? " ...)" : ")");
    else if (e.problem == Problem::Truncated)
        text += " after " + std::to_string(e.length) + " bytes";
    else if (e.problem == Problem::LengthBeyondInput)
        text += " (" + std::to_string(e.Param("size")) + " bytes announced, " +
                std::to_string(e.length) + " in the stream)";
    else if (e.problem == Problem::BadChecksum && e.extended)
        text += std::string(" (") + (e.headerSumOk ? "" : "header") +
                (!e.headerSumOk && !e.payloadSumOk ? " and " : "") +
                (e.payloadSumOk ? "" : "payload") + ")";
    return text;
}

std::vector<Field> Fields(const Event& e, const Placement& where) {
    // Both listings take their fields from here, so text and JSON report the same ones in the same
    // order.
    std::vector<Field> fields = Describe(e);
    // The extended turn frame carries no value; the card's sequence tells its kind.
    if (e.command == Command::ReverseCard && e.extended && where.card != 0)
        fields.push_back(Field{"turn", 0, false, where.turnsOver ? "turn-over" : "twice-transfer"});
    return fields;
}

// Output format of the inspector: Command once per event in stream order, then End once. Inside
// these classes the method hides the enum of the same name, but a name before :: is looked up only
// among types and namespaces, so Command::None still means the enum.
class Listing {
public:
    virtual ~Listing() = default;
    virtual void Command(const Event& e, const Placement& where, const Extra& extra) = 0;
    virtual void End(const std::vector<CardSummary>& cards, const Totals& totals) = 0;
};

// One line per command, then a block per card and a line of totals. The column titles are written
// on construction, so the object must be made before anything else goes to the stream, and their
// spacing has to match the format in Command.
class TextListing : public Listing {
public:
    explicit TextListing(std::ostream& out) : m_out(out) {
        m_out << "    offset  card     command             parameters\n";
    }

    void Command(const Event& e, const Placement& where, const Extra& extra) override {
        char head[96];
        std::string card = "-";
        if (where.card != 0)
            card = std::to_string(where.card) + " " + SideName(where.side);
        // The widths are minimums: a longer offset or name shifts the rest of the line and is not
        // cut. The array limits the fixed columns only; parameters are appended to the string
        // afterwards.
        std::snprintf(head, sizeof head, "%10llu  %-8s %-19s",
                      static_cast<unsigned long long>(e.offset), card.c_str(),
                      e.command == Command::None ? "-" : zvdec::CommandName(e.command));
        std::string line = head;
        for (const Field& f : Fields(e, where))
            line +=
                " " + f.key + "=" + (f.word.empty() ? std::to_string(f.value) : Printable(f.word));
        if (extra.panel) {
            line += "  + bitmap " + std::to_string(extra.bytes) + " bytes";
            // With zero bits the dimensions are left out and only the byte count is shown.
            if (extra.bits != 0)
                line += " (" + std::to_string(extra.width) + "x" + std::to_string(extra.height) +
                        ", " + std::to_string(extra.bits) + (extra.bits == 1 ? " bit)" : " bits)");
            if (!extra.png.empty())
                line += " -> " + extra.png;
            if (!extra.noPng.empty())
                line += " (no picture: " + extra.noPng + ")";
        }
        if (e.extended)
            line += "  frame " + std::to_string(e.frameNo) + ", header sum " +
                    (e.headerSumOk ? "ok" : "WRONG") + ", payload sum " +
                    (e.payloadSumOk ? "ok" : "WRONG");
        if (!e.Ok())
            line += "  ERROR: " + ProblemText(e);
        // A command without parameters would otherwise end in the padding of its name column.
        line.erase(line.find_last_not_of(' ') + 1);
        m_out << line << '\n';
    }

    void End(const std::vector<CardSummary>& cards, const Totals& totals) override {
        m_out << "\nCards\n";
        for (const CardSummary& c : cards) {
            m_out << "  card " << c.number << "  bytes " << c.offset << "-" << c.end << "  sides "
                  << c.Sides() << "  turn-overs " << c.turnOvers;
            if (c.twiceTransferTurns)
                m_out << " (+" << c.twiceTransferTurns << " twice-transfer)";
            // Blank transfers are part of the first number: two content transfers and one blank
            // one print as "transfers 3 (1 blank)".
            m_out << "  transfers " << c.contentTransfers + c.blankTransfers;
            if (c.blankTransfers)
                m_out << " (" << c.blankTransfers << " blank)";
            m_out << "  eject " << (c.ejected ? "yes" : "NO");
            if (c.problems)
                m_out << "  problems " << c.problems;
            m_out << '\n';
            // The front is printed first whatever the stream's order; within a side the panels
            // keep stream order. A side without panels gets no line.
            for (Side side : {Side::Front, Side::Back}) {
                std::string names;
                for (const CardSummary::Panel& p : c.panels)
                    if (p.side == side)
                        names += " " + Printable(p.name);
                if (!names.empty())
                    m_out << "          " << SideName(side) << ":" << names << '\n';
            }
            if (!c.ejected)
                m_out << "          ERROR: card " << c.number << " was not ejected\n";
        }
        m_out << totals.cards << (totals.cards == 1 ? " card, " : " cards, ") << totals.commands
              << " commands, " << totals.problems << " bad, " << totals.notEjected
              << " not ejected\n";
    }

private:
    std::ostream& m_out;
};

// Writes one JSON object piece by piece: the constructor opens the commands array, Command adds an
// element, and End closes that array and adds cards and totals. The output is valid JSON only once
// End has run.
class JsonListing : public Listing {
public:
    explicit JsonListing(std::ostream& out) : m_out(out) { m_out << "{\"commands\": ["; }

    void Command(const Event& e, const Placement& where, const Extra& extra) override {
        // The separator comes before an element instead of after it, since nobody knows here
        // whether another command follows. Undecodable bytes get an empty command name.
        m_out << (m_first ? "\n" : ",\n") << "  {\"offset\": " << e.offset
              << ", \"length\": " << e.length << ", \"command\": "
              << Json(e.command == Command::None ? "" : zvdec::CommandName(e.command));
        m_first = false;
        if (where.card != 0)
            m_out << ", \"card\": " << where.card << ", \"side\": \"" << SideName(where.side)
                  << "\"";
        const std::vector<Field> fields = Fields(e, where);
        // A numeric field with a word is reported twice under one key, the number in params and
        // its word in words. A field that is not numeric has its word directly in params.
        std::string params, words;
        for (const Field& f : fields) {
            params += (params.empty() ? "" : ", ") + Json(f.key) + ": " +
                      (f.numeric ? std::to_string(f.value) : Json(f.word));
            if (f.numeric && !f.word.empty())
                words += (words.empty() ? "" : ", ") + Json(f.key) + ": " + Json(f.word);
        }
        m_out << ", \"params\": {" << params << "}";
        if (!words.empty())
            m_out << ", \"words\": {" << words << "}";
        if (extra.panel) {
            m_out << ", \"bitmap\": {\"bytes\": " << extra.bytes;
            if (extra.bits != 0)
                m_out << ", \"width\": " << extra.width << ", \"height\": " << extra.height
                      << ", \"bits\": " << extra.bits;
            if (!extra.png.empty())
                m_out << ", \"png\": " << Json(extra.png);
            if (!extra.noPng.empty())
                m_out << ", \"noPicture\": " << Json(extra.noPng);
            m_out << "}";
        }
        if (e.extended)
            m_out << ", \"frame\": {\"number\": " << e.frameNo
                  << ", \"headerSumOk\": " << (e.headerSumOk ? "true" : "false")
                  << ", \"payloadSumOk\": " << (e.payloadSumOk ? "true" : "false") << "}";
        if (!e.Ok())
            m_out << ", \"problem\": " << Json(zvdec::ProblemName(e.problem))
                  << ", \"detail\": " << Json(ProblemText(e));
        m_out << "}";
    }

    void End(const std::vector<CardSummary>& cards, const Totals& totals) override {
        m_out << "\n],\n\"cards\": [";
        for (size_t i = 0; i < cards.size(); ++i) {
            const CardSummary& c = cards[i];
            m_out << (i ? ",\n" : "\n") << "  {\"card\": " << c.number
                  << ", \"offset\": " << c.offset << ", \"end\": " << c.end << ", \"panels\": [";
            for (size_t k = 0; k < c.panels.size(); ++k)
                m_out << (k ? ", " : "") << "{\"side\": \"" << SideName(c.panels[k].side)
                      << "\", \"name\": " << Json(c.panels[k].name) << "}";
            m_out << "], \"sides\": " << c.Sides() << ", \"turnOvers\": " << c.turnOvers
                  << ", \"twiceTransferTurns\": " << c.twiceTransferTurns
                  << ", \"transfers\": " << c.contentTransfers + c.blankTransfers
                  << ", \"blankTransfers\": " << c.blankTransfers
                  << ", \"ejected\": " << (c.ejected ? "true" : "false")
                  << ", \"problems\": " << c.problems << "}";
        }
        // The "ok" value uses the same two counts as Inspector::Faulty. Read errors and failed
        // pictures are not part of it and show only in the exit status.
        m_out << "\n],\n\"totals\": {\"commands\": " << totals.commands
              << ", \"bad\": " << totals.problems << ", \"notEjected\": " << totals.notEjected
              << "},\n\"ok\": "
              << (totals.problems == 0 && totals.notEjected == 0 ? "true" : "false") << "}\n";
    }

private:
    std::ostream& m_out;
    bool m_first = true;
};

// Receives the tracker's callbacks and turns them into listing lines, totals and pictures. Panels
// of the current side are collected until the side or card changes, because the preview needs all
// of them at once.
class Inspector : public CardSink {
public:
    // The tracker gets a reference to this object while it is still being built, which works
    // because its constructor only stores it. Options, listing and error stream are held by
    // reference too and must outlive the inspector.
    Inspector(const InspectOptions& options, Listing& listing, std::ostream& err)
        : m_options(options), m_listing(listing), m_err(err), m_tracker(*this) {}

    void Push(Event e) { m_tracker.Push(std::move(e)); }

    void Finish() {
        // The tracker has to finish first: it may still deliver a held turn and the last card, and
        // both belong in the totals that End prints.
        m_tracker.Finish();
        m_listing.End(m_cards, m_totals);
    }

    // Meaningful after Finish, since a last card without eject is counted only when the tracker
    // closes it.
    bool Faulty() const { return m_totals.problems != 0 || m_totals.notEjected != 0; }
    bool Failed() const { return m_failed; }

    void OnCommand(const Event& e, const Placement& where) override {
        ++m_totals.commands;
        if (!e.Ok())
            ++m_totals.problems;
        if (where.card != m_areaCard) {
            m_area.reset();
            m_areaCard = where.card;
        }
        // The three commands share one slot and the latest valid one wins; a bad one leaves the
        // earlier area standing.
        if ((e.command == Command::SetYMC || e.command == Command::SetK ||
             e.command == Command::SetO) &&
            e.Ok())
            m_area = e;
        // The panel is handled before the line is written, because the line names the picture file
        // or says why there is none.
        Extra extra;
        const std::string name = PanelName(e);
        if (!name.empty())
            Panel(e, where, name, extra);
        m_listing.Command(e, where, extra);
    }

    void OnCardEnd(const CardSummary& card) override {
        // The card's last side has no later panel to trigger its preview, so it is drawn here.
        FlushSide();
        ++m_totals.cards;
        if (!card.ejected)
            ++m_totals.notEjected;
        m_cards.push_back(card);
    }

private:
    Printer Family() const {
        Printer p;
        const ModelInfo* model = FindModel(m_options.model);
        // A known model decides the family; otherwise the commands seen so far do. The tracker
        // sets its flag before it calls back, so the current command already counts.
        p.retransfer =
            model != nullptr ? model->family == ModelFamily::Retransfer : m_tracker.Retransfer();
        p.rwRowBytes = static_cast<int>(RewritableRowBytesOf(m_options.model));
        return p;
    }

    // Measures the bitmap for the listing and, when pictures are wanted, draws it and keeps its
    // plane for the preview. Each early return leaves `extra` with what is known up to there.
    void Panel(const Event& e, const Placement& where, const std::string& name, Extra& extra) {
        const Band band = PanelBand(e, m_area ? &*m_area : nullptr, Family());
        extra.bytes = e.Param("size");
        extra.panel = extra.bytes >= 0;  // a header too short to hold a size has none
        // Param gives -1 for a missing size, which would become a huge number as size_t; the
        // maximum turns it into 0.
        extra.bits =
            BandBits(static_cast<size_t>(std::max(0LL, extra.bytes)), band.width, band.rows);
        extra.width = band.width;
        extra.height = band.rows;
        // Sizes are listed even without pictures. After one failed write no more panels are drawn.
        if (m_options.pngDir.empty() || m_failed)
            return;
        // A bitmap with a wrong checksum still arrived whole and shows what was sent.
        if (!e.Ok() && e.problem != Problem::BadChecksum) {
            extra.noPng = "incomplete bitmap";
            return;
        }
        Plane plane;
        if (!PlaceBand(e.bitmap.data(), e.bitmap.size(), band, plane, extra.noPng))
            return;
        // The panel belongs to a new side, so the collected ones are finished before m_sideCard
        // and m_side, which name their preview, are overwritten.
        if (where.card != m_sideCard || where.side != m_side)
            FlushSide();
        m_sideCard = where.card;
        m_side = where.side;
        std::string file =
            "card" + std::to_string(where.card) + "-" + SideName(where.side) + "-" + FileWord(name);
        // A side may carry two panels of one name (a stream the filter did not write).
        if (const int seen = ++m_used[file]; seen > 1)
            file += "-" + std::to_string(seen);
        file += ".png";
        if (Write(file, PanelPicture(name, plane)))
            extra.png = file;
        // The plane is moved away here, so the panel's own picture has to be made before this
        // line. The original name is kept, not the cleaned one.
        m_sidePanels.emplace_back(name, std::move(plane));
    }

    // Writes the preview of the collected side and forgets its panels and file names. A call with
    // nothing collected does nothing, so both the side change and the card end may call it.
    void FlushSide() {
        if (m_sidePanels.empty())
            return;
        // These pointers lead into m_sidePanels and hold only until it is cleared below.
        std::vector<std::pair<std::string, const Plane*>> panels;
        for (const auto& p : m_sidePanels)
            panels.emplace_back(p.first, &p.second);
        Write("card" + std::to_string(m_sideCard) + "-" + SideName(m_side) + "-preview.png",
              Composite(panels));
        m_sidePanels.clear();
        m_used.clear();
    }

    bool Write(const std::string& file, const Rgb& picture) {
        // The first failure is reported and stops further writing, so a full disk gives one
        // message, not one per panel. The listing itself goes on.
        if (m_failed)
            return false;
        std::string error;
        const std::string path = m_options.pngDir + "/" + file;
        if (WritePng(path, picture, error))
            return true;
        m_err << "zavcp-inspect: cannot write " << path << ": " << error << '\n';
        m_failed = true;
        return false;
    }

    const InspectOptions& m_options;
    Listing& m_listing;
    std::ostream& m_err;
    CardTracker m_tracker;
    Totals m_totals;
    std::vector<CardSummary> m_cards;
    bool m_failed = false;
    // The last set-area command of the card, for the panels it announces.
    std::optional<Event> m_area;
    // Placements use 0 and up, so -1 makes the first command count as a change of card.
    int m_areaCard = -1;
    // Panels of the side being drawn, for its preview.
    int m_sideCard = 0;
    Side m_side = Side::Front;
    std::vector<std::pair<std::string, Plane>> m_sidePanels;
    std::map<std::string, int> m_used;
};

bool ParseModel(const char* text, int& model) {
    // The whole text must be a number: an empty string stops at `text`, and "121x" leaves a rest
    // at `end`. `model` is written only on success.
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    // The range is checked before the cast. Where long has 64 bits, 4294967417 could otherwise
    // shrink to 121 and pass as a known model.
    if (v < INT_MIN || v > INT_MAX || FindModel(static_cast<int>(v)) == nullptr)
        return false;
    model = static_cast<int>(v);
    return true;
}

// One folder of a path; a folder already there, or a link to one, is fine.
bool MakeFolder(const std::string& path, std::string& why) {
    // Creating first and looking afterwards leaves no gap in which another process could make the
    // folder between a check and the call.
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    // Saved at once, because the stat calls below may overwrite errno.
    const int error = errno;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    // stat follows links and lstat does not, so a link that leads nowhere is also reported as
    // being in the way.
    if (lstat(path.c_str(), &st) == 0)
        why = path + " is in the way and is not a folder";
    else
        why = path + ": " + std::strerror(error);
    return false;
}

// The folder and every missing one above it, as mkdir -p makes them.
bool MakeFolders(const std::string& dir, std::string& why) {
    // The search starts at index 1 to skip a leading slash, and doubled slashes are passed over.
    // For "a//b/c" it makes "a", then "a//b", and the last call makes the whole path. A trailing
    // slash only means that the last folder is tried twice, which MakeFolder accepts.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        if (dir[at - 1] != '/' && !MakeFolder(dir.substr(0, at), why))
            return false;
    return MakeFolder(dir, why);
}

}  // namespace

// Runs one stream from start to end and returns the exit status. It leaves `in` open for the
// caller.
int Inspect(const InspectOptions& options, std::FILE* in, std::ostream& out, std::ostream& err) {
    std::string why;
    // Done before anything is read or listed, so an unusable folder fails without partial output.
    if (!options.pngDir.empty() && !MakeFolders(options.pngDir, why)) {
        err << "zavcp-inspect: cannot create " << options.pngDir << ": " << why << '\n';
        return kFailed;
    }
    zvdec::Options decoding;
    // Without pictures nobody needs the bitmap bytes, so the events carry only their size.
    decoding.keepBitmaps = !options.pngDir.empty();
    // The row size comes from the same function as in Inspector::Family, so the decoder and the
    // picture code assume the same row length.
    decoding.rwDataBytes = RewritableRowBytesOf(options.model) * 1016;
    zvdec::StreamDecoder decoder(decoding);
    std::unique_ptr<Listing> listing;
    if (options.json)
        listing = std::make_unique<JsonListing>(out);
    else
        listing = std::make_unique<TextListing>(out);
    Inspector inspector(options, *listing, err);
    std::vector<unsigned char> chunk(kReadChunk);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        // Commands may be split between chunks; the decoder keeps the incomplete rest. Taking the
        // events after each chunk keeps them from piling up over a long stream.
        decoder.Feed(chunk.data(), n);
        for (Event& e : decoder.Take())
            inspector.Push(std::move(e));
    }
    const bool readError = std::ferror(in) != 0;
    // The end of the stream can produce further events, so they are taken once more before the
    // inspector finishes. This also happens after a read error, so the part that arrived is still
    // listed and its JSON is closed.
    decoder.Finish();
    for (Event& e : decoder.Take())
        inspector.Push(std::move(e));
    inspector.Finish();
    if (readError) {
        err << "zavcp-inspect: read error: " << std::strerror(errno) << '\n';
        return kFailed;
    }
    // A picture that could not be written outranks faults in the stream: with both, the result is
    // kFailed.
    if (inspector.Failed())
        return kFailed;
    return inspector.Faulty() ? kFaulty : kSound;
}

int InspectMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    InspectOptions options;
    const char* file = nullptr;
    // Arguments are handled from left to right, so --help wins over errors that come after it but
    // not over those before it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return kSound;
        }
        if (arg == "--json") {
            // An option that needs a value but comes last fails this test and ends as an
            // unexpected argument. The value is taken as it stands, even when it begins with '-'.
            options.json = true;
        } else if ((arg == "--model" || arg == "--png") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--png") {
                options.pngDir = value;
                if (options.pngDir.empty()) {
                    err << "zavcp-inspect: --png needs a folder\n" << kUsage;
                    return kFailed;
                }
            } else if (!ParseModel(value, options.model)) {
                err << "zavcp-inspect: unknown model " << value << '\n' << kUsage;
                return kFailed;
            }
        } else if ((arg == "-" || arg[0] != '-') && !file) {
            file = argv[i];
        } else {
            err << "zavcp-inspect: unexpected argument " << arg << '\n' << kUsage;
            return kFailed;
        }
    }
    if (!file) {
        err << kUsage;
        return kFailed;
    }
    // Binary mode matters where text mode would change line ends, since the stream holds raw
    // bitmap bytes.
    std::FILE* in = std::strcmp(file, "-") == 0 ? stdin : std::fopen(file, "rb");
    if (!in) {
        err << "zavcp-inspect: cannot open " << file << ": " << std::strerror(errno) << '\n';
        return kFailed;
    }
    const int status = Inspect(options, in, out, err);
    // Standard input was not opened here and stays open.
    if (in != stdin)
        std::fclose(in);
    return status;
}

}  // namespace zvinspect
