/*
 * Turns a printer byte stream, fed in pieces of any size, into a list of events that together
 * cover each input byte once. Feed buffers input and Pump calls Next on the first undecoded byte,
 * which picks a parser by the leading bytes. A parser either emits an event, asks for more input
 * without consuming any, or rejects the byte, which then joins a run of unknown bytes. Bitmaps
 * bypass the parsers: the event waits in m_pending while their bytes are counted and summed.
 * Finish must come last, as it turns whatever is left into events.
 */
#include "decoder/StreamDecoder.h"

#include <algorithm>
#include <cstring>

namespace zvdec {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kFs = 0x1C;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kMagic[4] = {0xFE, 0xDC, 0xBA, 0x98};
// Magic, code, frame number with three more bytes, length and the two 16-bit sums.
constexpr size_t kExtHeader = 20;
// The fixed part of a colour frame's payload. The length field counts it together with the bitmap,
// so it is subtracted to get the bitmap's size.
constexpr size_t kDescriptor = 24;

unsigned int Le16(const unsigned char* p) {
    return p[0] | p[1] << 8;
}
uint32_t Le32(const unsigned char* p) {
    // Only the top byte needs the cast: as an int, a value of 0x80 or more would be shifted into
    // the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// A sum modulo 65536 that can be continued: passing the last result as start gives the same value
// as summing all the bytes at once, which lets a bitmap be summed piece by piece.
unsigned int Sum(const unsigned char* p, size_t n, unsigned int start = 0) {
    for (size_t i = 0; i < n; ++i)
        start += p[i];
    return start & 0xFFFF;
}

struct BasicRow {
    unsigned char escape;
    unsigned char command;
    Command decoded;
    // Bytes in the frame, including the 8 that end with the length field; for ColorData, those
    // before the bitmap.
    size_t total;
};

// RWLeave has no row: it shares the two bytes of RWEnter, and Basic tells them apart.
const BasicRow kBasic[] = {
    {kFs, 0x41, Command::GetStatus, 16},    {kEsc, 0x50, Command::FeedCard, 16},
    {kEsc, 0x43, Command::SetYMC, 32},      {kEsc, 0x4D, Command::SetK, 32},
    {kEsc, 0x4B, Command::SetO, 32},        {kEsc, 0x44, Command::ColorData, 32},
    {kEsc, 0x52, Command::ReverseCard, 16}, {kEsc, 0x45, Command::OutCard, 16},
    {kEsc, 0x54, Command::Transfer, 16},    {kEsc, 0x80, Command::CardType, 16},
    {kFs, 0x77, Command::RWEnter, 16},
};

struct ExtRow {
    unsigned char code[4];
    Command decoded;
    // Payload bytes after the 20 byte header; for ColorData this is the descriptor alone, and the
    // bitmap comes on top.
    size_t payload;
};

// All four code bytes are compared, so a known code with a nonzero last byte counts as unknown.
const ExtRow kExtended[] = {
    {{0x1B, 0x02, 0, 0}, Command::FeedCard, 8},    {{0x1B, 0x05, 0, 0}, Command::ColorData, 24},
    {{0x1B, 0x07, 0, 0}, Command::ReverseCard, 8}, {{0x1B, 0x06, 0, 0}, Command::Transfer, 8},
    {{0x1B, 0x08, 0, 0}, Command::OutCard, 8},     {{0x1C, 0x01, 0x02, 0}, Command::GetStatus, 0},
    {{0x1B, 0x0A, 0, 0}, Command::CardType, 8},
};

// Commands that start ESC followed by these bytes (the ESC is not listed).
struct TextRow {
    const char* prefix;
    Command decoded;
};

// No prefix may be the start of another, because Next takes the first row that matches. Rows
// ending in CR are whole commands; the others are followed by a value or by data.
const TextRow kText[] = {
    {"Prw;", Command::RWCardType},
    {"Pme;", Command::RWCardOutput},
    {"Pmi;", Command::RWCardInput},
    {"Pl;k;=;", Command::RWPrintTemperature},
    {"Pc;k;=;", Command::RWContrast},
    {"Ps;k;=;", Command::RWPrintSpeed},
    {"Pc;e;=;", Command::RWErasingTemperature},
    {"Ss\r", Command::RWSerialStart},
    {"Sr\r", Command::RWSetCardSurface},
    {"Se\r", Command::RWCardOut},
    {"Db;k;2;", Command::RWImageData},
    {"Db;o;2;", Command::RWEraseImageData},
};

// The position in this list is the type number reported, so entries must not be reordered.
const char* const kCardWords[] = {"mblack", "mblue", "rblack", "custom1", "custom2", "custom3"};

// Descriptor of a colour-data header: the basic header's bytes 8 to 31.
void Descriptor(const unsigned char* d, Event& e) {
    // The name fills up to 8 bytes and has no terminating zero when it uses them all.
    e.text.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 8));
    // The 16-bit fields start at odd offsets, so they are put together from single bytes.
    e.params.push_back({"width", Le16(d + 9)});
    e.params.push_back({"height", Le16(d + 11)});
    e.params.push_back({"rbn", d[13]});
    e.params.push_back({"printType", d[14]});
    e.params.push_back({"top", Le16(d + 15)});
}

}  // namespace

// Without a default label a compiler can point out an enumerator that has no name here; a value
// outside the enumeration gives a question mark.
const char* CommandName(Command c) {
    switch (c) {
        case Command::None:
            return "None";
        case Command::GetStatus:
            return "GetStatus";
        case Command::FeedCard:
            return "FeedCard";
        case Command::SetYMC:
            return "SetYMC";
        case Command::SetK:
            return "SetK";
        case Command::SetO:
            return "SetO";
        case Command::ColorData:
            return "ColorData";
        case Command::ReverseCard:
            return "ReverseCard";
        case Command::OutCard:
            return "OutCard";
        case Command::Transfer:
            return "Transfer";
        case Command::CardType:
            return "CardType";
        case Command::RWEnter:
            return "RWEnter";
        case Command::RWLeave:
            return "RWLeave";
        case Command::RWCardType:
            return "RWCardType";
        case Command::RWCardOutput:
            return "RWCardOutput";
        case Command::RWCardInput:
            return "RWCardInput";
        case Command::RWPrintTemperature:
            return "RWPrintTemperature";
        case Command::RWContrast:
            return "RWContrast";
        case Command::RWPrintSpeed:
            return "RWPrintSpeed";
        case Command::RWErasingTemperature:
            return "RWErasingTemperature";
        case Command::RWSerialStart:
            return "RWSerialStart";
        case Command::RWSetCardSurface:
            return "RWSetCardSurface";
        case Command::RWCardOut:
            return "RWCardOut";
        case Command::RWImageData:
            return "RWImageData";
        case Command::RWEraseImageData:
            return "RWEraseImageData";
        case Command::Extended:
            return "Extended";
    }
    return "?";
}

const char* ProblemName(Problem p) {
    switch (p) {
        case Problem::None:
            return "ok";
        case Problem::Truncated:
            return "truncated";
        case Problem::UnknownCommand:
            return "unknown command";
        case Problem::LengthBeyondInput:
            return "length beyond input";
        case Problem::BadChecksum:
            return "bad checksum";
        case Problem::BadLength:
            return "bad length";
        case Problem::BadValue:
            return "bad value";
    }
    return "?";
}

// The first entry with the key counts. A missing key gives def, which a caller cannot tell from a
// parameter with that same value.
long long Event::Param(const std::string& key, long long def) const {
    for (const auto& p : params)
        if (p.first == key)
            return p.second;
    return def;
}

StreamDecoder::StreamDecoder(Options options) : m_options(options) {}

std::vector<Event> StreamDecoder::DecodeAll(const unsigned char* data, size_t len,
                                            Options options) {
    StreamDecoder dec(options);
    dec.Feed(data, len);
    dec.Finish();
    return dec.Take();
}

// Swapping hands the events over without copying and leaves the list empty, so the next call
// returns only newer ones. An event still waiting for its bitmap is not among them.
std::vector<Event> StreamDecoder::Take() {
    std::vector<Event> out;
    out.swap(m_events);
    return out;
}

void StreamDecoder::Feed(const unsigned char* data, size_t len) {
    // Bitmap bytes skip the buffer. This keeps their order only because Pump does not return
    // inside a bitmap while the buffer still holds undecoded bytes.
    if (m_inBitmap) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(len, m_bitmapLeft));
        TakeBitmap(data, n);
        data += n;
        len -= n;
    }
    if (len == 0)
        return;
    m_buf.insert(m_buf.end(), data, data + len);
    Pump(false);
}

// The order matters: Pump first settles what is still buffered, which may itself open a bitmap or
// add to an unknown run, and only then are those two closed.
void StreamDecoder::Finish() {
    Pump(true);
    if (m_inBitmap)
        EndBitmap(Problem::LengthBeyondInput);
    FlushUnknown();
}

void StreamDecoder::Pump(bool atEnd) {
    for (;;) {
        // A bitmap opened by Next in the last turn takes its bytes from the buffer first; the rest
        // comes through Feed.
        if (m_inBitmap) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(Avail(), m_bitmapLeft));
            if (n == 0)
                break;
            TakeBitmap(At(0), n);
            // TakeBitmap advances m_offset but not m_pos, since the bytes that Feed gives it were
            // never in the buffer.
            m_pos += n;
            continue;
        }
        if (Avail() == 0)
            break;
        Step s = Next(atEnd);
        // The incomplete frame stays in the buffer and is parsed again from its first byte after
        // the next Feed.
        if (s == Step::More)
            break;
        // Skips one byte and tries again at the next. The run is kept across calls and becomes a
        // single event when something decodes or the input ends: 00 01 02 03 before an eject gives
        // one event of length 4.
        if (s == Step::Bad) {
            if (m_unknownLen == 0) {
                m_unknownStart = m_offset;
                m_unknownHead.clear();
            }
            // Only the first bytes are kept, so a long run of noise does not use up memory.
            if (m_unknownHead.size() < kHeadBytes)
                m_unknownHead.push_back(*At(0));
            ++m_unknownLen;
            ++m_pos;
            ++m_offset;
        }
    }
    // Drop decoded input once it is most of the buffer, so compaction stays linear.
    if (m_pos > 0 && m_pos * 2 >= m_buf.size()) {
        m_buf.erase(m_buf.begin(), m_buf.begin() + m_pos);
        m_pos = 0;
    }
}

// Looks at one byte only, so it can say yes to what turns out to be no command. The byte at i must
// have arrived.
bool StreamDecoder::StartsCommand(size_t i) const {
    unsigned char b = *At(i);
    return b == kEsc || b == kFs || b == kMagic[0];
}

// Has to run before any other event is added, or the unknown bytes would be listed after what
// follows them.
void StreamDecoder::FlushUnknown() {
    if (m_unknownLen == 0)
        return;
    Event e;
    e.offset = m_unknownStart;
    e.length = m_unknownLen;
    e.head = m_unknownHead;
    e.problem = Problem::UnknownCommand;
    m_unknownLen = 0;
    m_events.push_back(std::move(e));
}

// Adds a finished event and moves past its bytes. The offset is taken before the move, so it names
// the frame's first byte.
void StreamDecoder::Emit(Event e, size_t consumed) {
    FlushUnknown();
    e.offset = m_offset;
    e.length = consumed;
    m_pos += consumed;
    m_offset += consumed;
    m_events.push_back(std::move(e));
}

// Like Emit for the header, but the event is held back until its bitmap is complete. The bitmap
// must not be empty: the event is closed when the count reaches 0 in TakeBitmap.
void StreamDecoder::BeginBitmap(Event e, size_t consumed, uint64_t bitmap) {
    FlushUnknown();
    e.offset = m_offset;
    e.length = consumed;
    m_pos += consumed;
    m_offset += consumed;
    m_pending = std::move(e);
    m_inBitmap = true;
    m_bitmapLeft = bitmap;
}

void StreamDecoder::TakeBitmap(const unsigned char* data, size_t n) {
    // Sum, length and offset are kept up even when the data is not, so checksums and positions do
    // not depend on this option.
    if (m_options.keepBitmaps)
        m_pending.bitmap.insert(m_pending.bitmap.end(), data, data + n);
    m_bitmapSum = Sum(data, n, m_bitmapSum);
    m_bitmapLeft -= n;
    m_pending.length += n;
    m_offset += n;
    if (m_bitmapLeft == 0)
        EndBitmap(Problem::None);
}

void StreamDecoder::EndBitmap(Problem problem) {
    m_inBitmap = false;
    // Basic frames carry no payload sum, and a bitmap that was cut short cannot be compared with
    // one.
    if (m_pending.extended && problem == Problem::None) {
        m_pending.payloadSumOk = m_bitmapSum == m_expectedSum;
        if (!m_pending.payloadSumOk)
            m_pending.problem = Problem::BadChecksum;
    }
    // The end of the input outweighs a fault already found in the header.
    if (problem != Problem::None)
        m_pending.problem = problem;
    m_events.push_back(std::move(m_pending));
    m_pending = Event();
}

// Called when a frame needs bytes that are not there. Before the end nothing is consumed, so the
// caller can simply start over later; at the end everything left becomes one event, however little
// of the command was recognised.
StreamDecoder::Step StreamDecoder::Truncated(bool atEnd, Command command) {
    if (!atEnd)
        return Step::More;
    Event e;
    e.command = command;
    e.problem = Problem::Truncated;
    Emit(std::move(e), Avail());
    return Step::Done;
}

StreamDecoder::Step StreamDecoder::Next(bool atEnd) {
    const unsigned char b0 = *At(0);
    if (b0 == kMagic[0]) {
        // Compares only as much of the magic as has arrived: FE alone may still become a frame,
        // while FE 00 is rejected at once.
        size_t n = std::min(Avail(), sizeof kMagic);
        if (std::memcmp(At(0), kMagic, n) != 0)
            return Step::Bad;
        return Extended(atEnd);
    }
    if (b0 != kEsc && b0 != kFs)
        return Step::Bad;
    if (Avail() < 2)
        return Truncated(atEnd, Command::None);
    if (b0 == kEsc) {
        // Text commands first: their second byte may also be that of a basic frame.
        for (const TextRow& row : kText) {
            size_t len = std::strlen(row.prefix);
            // Compares only what has arrived after the ESC, which is at least one byte here.
            size_t n = std::min(Avail() - 1, len);
            if (std::memcmp(At(1), row.prefix, n) != 0)
                continue;
            // The bytes so far fit this command, so wait for the rest. At the end of the input the
            // first row that fits gives its name to the event, even if other rows fit as well.
            if (n < len)
                return Truncated(atEnd, row.decoded);
            switch (row.decoded) {
                case Command::RWImageData:
                case Command::RWEraseImageData:
                    return RWData(atEnd, row.decoded);
                case Command::RWSerialStart:
                case Command::RWSetCardSurface:
                case Command::RWCardOut: {
                    Event e;
                    e.command = row.decoded;
                    // The prefix is the whole command; the 1 is the ESC.
                    Emit(std::move(e), 1 + len);
                    return Step::Done;
                }
                default:
                    return Setting(atEnd, 1 + len, row.decoded);
            }
        }
    }
    // A second byte shared with a text command gets here once the third rules the text out: ESC 50
    // 00 fits no text prefix and is a card feed.
    return Basic(atEnd);
}

StreamDecoder::Step StreamDecoder::Basic(bool atEnd) {
    const BasicRow* row = nullptr;
    for (const BasicRow& r : kBasic)
        if (r.escape == *At(0) && r.command == *At(1))
            row = &r;
    if (!row)
        return Step::Bad;
    if (Avail() < 8)
        return Truncated(atEnd, row->decoded);
    // Counts the bytes after the first 8: 8 for a frame of 16, and for colour data the 24
    // descriptor bytes plus the bitmap, so 0x7C = 124 announces 100 bitmap bytes.
    const uint32_t len = Le32(At(4));
    if (Avail() < row->total)
        return Truncated(atEnd, row->decoded);
    const unsigned char* f = At(0);
    Event e;
    e.command = row->decoded;
    uint64_t bitmap = 0;
    if (row->decoded == Command::ColorData) {
        e.params.push_back({"side", f[2]});
        // Too short even for the descriptor. Subtracting would wrap to a huge size, so the bitmap
        // stays at 0 and only the 32 header bytes are consumed.
        if (len < kDescriptor)
            e.problem = Problem::BadLength;
        else
            bitmap = len - kDescriptor;
        e.params.push_back({"size", static_cast<long long>(bitmap)});
        Descriptor(f + 8, e);
    } else if (len != row->total - 8) {
        // The event still takes the size in the table, not the announced one, so a wrong length
        // does not carry the decoder past the next frame.
        e.problem = Problem::BadLength;
    }
    switch (row->decoded) {
        case Command::FeedCard:
            e.params.push_back({"type", f[2]});
            break;
        case Command::SetYMC:
        case Command::SetK:
        case Command::SetO:
            e.params.push_back({"x", Le16(f + 8)});
            e.params.push_back({"y", Le16(f + 10)});
            e.params.push_back({"width", Le16(f + 12)});
            e.params.push_back({"height", Le16(f + 14)});
            e.params.push_back({"mode", f[17]});
            break;
        case Command::ReverseCard:
        case Command::Transfer:
            e.params.push_back({"value", f[3]});
            break;
        case Command::CardType:
            e.params.push_back({"type", f[10]});
            e.params.push_back({"mode", f[13]});
            break;
        case Command::RWEnter:
            // Enter and leave share the frame; the payload's first byte tells them apart.
            if (f[8] == 2)
                e.command = Command::RWLeave;
            else if (f[8] != 3 || f[2] != 0x81)
                e.problem = Problem::BadValue;
            break;
        default:
            break;
    }
    // Also the way out for colour data with a bad length, as BeginBitmap cannot take an empty
    // bitmap.
    if (bitmap == 0)
        Emit(std::move(e), row->total);
    else
        BeginBitmap(std::move(e), row->total, bitmap);
    return Step::Done;
}

StreamDecoder::Step StreamDecoder::Setting(bool atEnd, size_t prefixLen, Command command) {
    Event e;
    e.command = command;
    if (command == Command::RWCardType || command == Command::RWCardOutput ||
        command == Command::RWCardInput) {
        // ESC and a 4 byte prefix come first, then 10 bytes of word or a single letter, then CR: 5
        // + 10 + 1 = 16 and 5 + 1 + 1 = 7.
        const size_t total = command == Command::RWCardType ? 16 : 7;
        if (Avail() < total)
            return Truncated(atEnd, command);
        const unsigned char* f = At(0);
        // A missing CR is reported, but the full size is consumed all the same.
        if (f[total - 1] != kCr)
            e.problem = Problem::BadValue;
        if (command == Command::RWCardType) {
            e.text.assign(reinterpret_cast<const char*>(f + 5),
                          strnlen(reinterpret_cast<const char*>(f + 5), total - 6));
            // Stays -1 for a word that is not in the list, and is then reported together with the
            // problem.
            long long type = -1;
            for (size_t i = 0; i < sizeof kCardWords / sizeof kCardWords[0]; ++i)
                if (e.text == kCardWords[i])
                    type = static_cast<long long>(i);
            if (type < 0)
                e.problem = Problem::BadValue;
            e.params.push_back({"type", type});
        } else {
            e.params.push_back({"letter", f[5]});
        }
        Emit(std::move(e), total);
        return Step::Done;
    }
    // Decimal digits, then CR.
    size_t i = prefixLen;
    long long value = 0;
    // Three digits at most, so the value cannot pass 999; a fourth digit stands where the CR
    // should be and makes the setting bad.
    while (i < Avail() && i - prefixLen < 3 && *At(i) >= '0' && *At(i) <= '9')
        value = value * 10 + (*At(i++) - '0');
    // Even with three digits read, the byte that must be CR has not arrived yet.
    if (i == Avail())
        return Truncated(atEnd, command);
    // The byte that does not fit is left in the input, as it may start the next command: with 5
    // and then ESC the event ends after the 5, at length 9.
    if (i == prefixLen || *At(i) != kCr)
        e.problem = Problem::BadValue;
    else
        ++i;
    e.params.push_back({"value", value});
    Emit(std::move(e), i);
    return Step::Done;
}

// The frame does not say how long its data is, so the end is found first at the expected size and
// otherwise by searching.
StreamDecoder::Step StreamDecoder::RWData(bool atEnd, Command command) {
    const size_t prefix = 8;
    const size_t expected = m_options.rwDataBytes;
    size_t size = 0;
    bool found = false;
    // Tried before the search because the data may hold CR bytes itself. The first test makes sure
    // that the byte at that position has arrived.
    if (Avail() > prefix + expected && *At(prefix + expected) == kCr) {
        size = expected;
        found = true;
    } else if (Avail() > prefix + expected || atEnd) {
        // Data of another size: it ends at a CR that a command or the end follows.
        for (size_t i = prefix; i < Avail() && !found; ++i) {
            if (*At(i) != kCr)
                continue;
            // A CR that is the last byte so far counts only at the end of the input; until then
            // the byte after it could still show that it is data.
            if (i + 1 < Avail() ? StartsCommand(i + 1) : atEnd) {
                size = i - prefix;
                found = true;
            }
        }
    }
    if (!found) {
        if (!atEnd)
            return Step::More;
        // No closing CR in all that is left: the rest of the input is reported as this command's
        // data.
        Event e;
        e.command = command;
        e.problem = Problem::LengthBeyondInput;
        e.params.push_back({"size", static_cast<long long>(Avail() - prefix)});
        if (m_options.keepBitmaps)
            e.bitmap.assign(At(prefix), At(0) + Avail());
        Emit(std::move(e), Avail());
        return Step::Done;
    }
    Event e;
    e.command = command;
    e.params.push_back({"size", static_cast<long long>(size)});
    if (m_options.keepBitmaps)
        e.bitmap.assign(At(prefix), At(prefix) + size);
    // The closing CR belongs to the frame but not to the size.
    Emit(std::move(e), prefix + size + 1);
    return Step::Done;
}

StreamDecoder::Step StreamDecoder::Extended(bool atEnd) {
    if (Avail() < kExtHeader)
        return Truncated(atEnd, Command::Extended);
    const unsigned char* h = At(0);
    const ExtRow* row = nullptr;
    for (const ExtRow& r : kExtended)
        if (std::memcmp(r.code, h + 4, 4) == 0)
            row = &r;
    Event e;
    e.extended = true;
    e.command = row ? row->decoded : Command::Extended;
    e.code = Le32(h + 4);
    e.frameNo = h[8];
    const uint32_t checkLen = Le32(h + 12);
    const unsigned int payloadSum = Le16(h + 18);
    // Covers the magic up to the length field and leaves out the two sums themselves. A mismatch
    // is noted, but decoding goes on with the fields as they are.
    e.headerSumOk = Sum(h, 16) == Le16(h + 16);
    if (!e.headerSumOk)
        e.problem = Problem::BadChecksum;
    if (!row) {
        // Without a known code the payload's extent is unknown: report the header alone.
        e.problem = Problem::UnknownCommand;
        Emit(std::move(e), kExtHeader);
        return Step::Done;
    }
    const size_t total = kExtHeader + row->payload;
    if (Avail() < total)
        return Truncated(atEnd, row->decoded);
    const unsigned char* p = h + kExtHeader;
    if (row->decoded == Command::ColorData) {
        // As in a basic frame, the size would wrap below zero, so the event ends after the fixed
        // part.
        if (checkLen < kDescriptor) {
            e.problem = Problem::BadLength;
            Emit(std::move(e), total);
            return Step::Done;
        }
        const uint64_t bitmap = checkLen - kDescriptor;
        e.params.push_back({"size", static_cast<long long>(bitmap)});
        Descriptor(p, e);
        // Kept for EndBitmap, which runs once the last bitmap byte is in, possibly many Feed calls
        // later.
        m_expectedSum = payloadSum;
        // The payload sum covers the descriptor as well as the bitmap, so the running sum starts
        // with it. It has to be set before BeginBitmap, which does not reset it.
        m_bitmapSum = Sum(p, kDescriptor);
        if (bitmap > 0) {
            BeginBitmap(std::move(e), total, bitmap);
            return Step::Done;
        }
        // Without a bitmap EndBitmap never runs, so the sum is compared here.
        e.payloadSumOk = m_bitmapSum == payloadSum;
    } else {
        // A header sum that failed already stays the reported problem, as it may be what made the
        // length wrong.
        if (checkLen != row->payload && e.problem == Problem::None)
            e.problem = Problem::BadLength;
        // Sums the fixed payload of this command, whatever length the header announced.
        e.payloadSumOk = Sum(p, row->payload) == payloadSum;
        switch (row->decoded) {
            case Command::Transfer:
                e.params.push_back({"value", p[0]});
                break;
            case Command::CardType:
                // Four fixed bytes stand around the type and the mode. A mismatch replaces a
                // problem found earlier, while both values are still reported.
                if (p[0] != 0x54 || p[1] != 0x48 || p[3] != 0x4D || p[4] != 0x44)
                    e.problem = Problem::BadValue;
                e.params.push_back({"type", p[2]});
                e.params.push_back({"mode", p[5]});
                break;
            default:
                break;
        }
    }
    // Reported only when nothing else was wrong; payloadSumOk shows the mismatch in either case.
    if (!e.payloadSumOk && e.problem == Problem::None)
        e.problem = Problem::BadChecksum;
    Emit(std::move(e), total);
    return Step::Done;
}

}  // namespace zvdec
