// Decoder of the card printers' command stream, as the filter writes it to the printer.
//
// Feed() takes the stream in pieces of any size; every complete command becomes one
// Event (in stream order), and Finish() reports what is left over at the end. Bad input
// never stops the decoder: it becomes an Event whose `problem` says what is wrong, and
// decoding goes on after it.
//
//   zvdec::StreamDecoder dec;
//   dec.Feed(buf, n);            // as often as data arrives
//   dec.Finish();                // end of stream
//   for (const zvdec::Event& e : dec.Take()) ...
//
// Recognised: basic frames (ESC/FS, command byte, two parameter bytes, 32-bit length),
// the colour-data header and the bitmap that follows it, the rewritable setting commands
// (ESC "Prw;", "Pme;", "Pmi;", "Pl;k;=;", "Pc;k;=;", "Ps;k;=;", "Pc;e;=;"), the fixed
// rewritable commands (ESC "Ss", "Sr", "Se" + CR; enter and leave), the rewritable data
// commands (ESC "Db;k;2;" / "Db;o;2;", data, CR) and the extended frames of model 241
// (magic FE DC BA 98), whose two checksums are verified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvdec {

enum class Command {
    None,  // undecodable bytes (see Event::problem)
    GetStatus,
    FeedCard,
    SetYMC,
    SetK,
    SetO,
    ColorData,  // colour-data header; the panel bitmap is in Event::bitmap
    ReverseCard,
    OutCard,
    Transfer,
    CardType,
    RWEnter,
    RWLeave,
    RWCardType,
    RWCardOutput,
    RWCardInput,
    RWPrintTemperature,
    RWContrast,
    RWPrintSpeed,
    RWErasingTemperature,
    RWSerialStart,
    RWSetCardSurface,
    RWCardOut,
    RWImageData,  // data in Event::bitmap
    RWEraseImageData,
    Extended,  // extended frame with a command code of no known command
};

enum class Problem {
    None,
    Truncated,          // the stream ends inside a command of known size
    UnknownCommand,     // bytes that start no command; one event per run of them
    LengthBeyondInput,  // a length field claims more bytes than the stream holds
    BadChecksum,        // extended frame whose header or payload sum is wrong
    BadLength,          // a length field that does not fit its command
    BadValue,           // a setting command with a bad word, digits or terminator
};

const char* CommandName(Command c);  // "FeedCard", ...
const char* ProblemName(Problem p);  // "truncated", ...

constexpr size_t kHeadBytes = 8;

struct Event {
    uint64_t offset = 0;  // of the command's first byte in the stream
    uint64_t length = 0;  // bytes of the command itself, a following bitmap included
    Command command = Command::None;
    Problem problem = Problem::None;
    // Decoded fields by name, in wire order, e.g. {"x", 0}, {"mode", 1}. Names:
    //   FeedCard: type; SetYMC/SetK/SetO: x y width height mode;
    //   ColorData: side size width height rbn printType top (+ `text` = panel name);
    //   ReverseCard/Transfer: value; CardType: type mode;
    //   RWCardType: type (index of the word, -1 when unknown; `text` = the word);
    //   RWCardOutput/RWCardInput: letter; temperature, contrast, speed: value;
    //   RWImageData/RWEraseImageData: size.
    std::vector<std::pair<std::string, long long>> params;
    std::string text;
    std::vector<unsigned char> bitmap;  // bytes following a colour-data header, RW data
    std::vector<unsigned char> head;    // undecodable bytes: the first kHeadBytes of the run

    bool extended = false;  // model 241 frame: the fields below are valid
    int frameNo = 0;
    uint32_t code = 0;  // the 4 code bytes, little-endian
    bool headerSumOk = true;
    bool payloadSumOk = true;

    // Value of a named field, `def` when the event has none.
    long long Param(const std::string& key, long long def = -1) const;
    bool Ok() const { return problem == Problem::None; }
};

struct Options {
    // Data bytes of a rewritable data command (the command carries no length): one bit
    // per pixel, 648 pixels (81 bytes) by 1016 rows. When the byte after them is not the
    // closing CR, the data is taken up to the first CR that is followed by a command or
    // the end of the stream.
    size_t rwDataBytes = 81 * 1016;
    // Keep bitmap bytes in the events; off, only their size is reported.
    bool keepBitmaps = true;
};

class StreamDecoder {
public:
    explicit StreamDecoder(Options options = Options());

    void Feed(const unsigned char* data, size_t len);
    // End of stream: a command left incomplete becomes a Truncated or LengthBeyondInput
    // event.
    void Finish();

    // Events decoded so far, handed over (the decoder forgets them).
    std::vector<Event> Take();
    // Events decoded so far, kept.
    const std::vector<Event>& Events() const { return m_events; }

    // Decodes a whole buffer.
    static std::vector<Event> DecodeAll(const unsigned char* data, size_t len,
                                        Options options = Options());

private:
    enum class Step { More, Done, Bad };
    void Pump(bool atEnd);
    Step Next(bool atEnd);
    Step Basic(bool atEnd);
    Step Setting(bool atEnd, size_t prefixLen, Command command);
    Step Extended(bool atEnd);
    Step RWData(bool atEnd, Command command);
    // Bytes [0, n) of the undecoded input.
    const unsigned char* At(size_t i) const { return m_buf.data() + m_pos + i; }
    size_t Avail() const { return m_buf.size() - m_pos; }
    bool StartsCommand(size_t i) const;
    Step Truncated(bool atEnd, Command command);
    void Emit(Event e, size_t consumed);
    void FlushUnknown();
    // Holds a decoded header back until the `bitmap` bytes after it have arrived.
    void BeginBitmap(Event e, size_t consumed, uint64_t bitmap);
    void TakeBitmap(const unsigned char* data, size_t n);
    void EndBitmap(Problem problem);

    Options m_options;
    std::vector<unsigned char> m_buf;  // input not yet decoded starts at m_pos
    size_t m_pos = 0;
    uint64_t m_offset = 0;  // stream offset of m_buf[m_pos]
    std::vector<Event> m_events;
    // A bitmap being received after its colour-data header (m_pending).
    bool m_inBitmap = false;
    uint64_t m_bitmapLeft = 0;
    unsigned int m_bitmapSum = 0;
    unsigned int m_expectedSum = 0;
    Event m_pending;
    // A run of undecodable bytes not yet reported.
    uint64_t m_unknownStart = 0;
    uint64_t m_unknownLen = 0;
    std::vector<unsigned char> m_unknownHead;
};

}  // namespace zvdec
