/*
 * Builds extended frames of a 20-byte header and a payload: magic at byte 0, command code at 4,
 * frame number at 8, checked length at 12, header checksum at 16, payload checksum at 18. The Make
 * methods reach Frame through Payload8 or EncodeCMD, except the colour header, which calls it
 * directly. Frames leave here without a frame number; StampFrameNo sets it afterwards and must
 * reseal the header, because the header checksum covers that byte.
 */
#include "Command/HeronQuill.h"

#include <cstring>

#include "Command/WireBytes.h"

const unsigned char HeronQuill::m_stCmd[8][4] = {
    {0x1B, 0x01, 0x00, 0x00}, {0x1B, 0x02, 0x00, 0x00}, {0x1B, 0x05, 0x00, 0x00},
    {0x1B, 0x07, 0x00, 0x00}, {0x1B, 0x06, 0x00, 0x00}, {0x1B, 0x08, 0x00, 0x00},
    {0x1C, 0x01, 0x02, 0x00}, {0x1B, 0x0A, 0x00, 0x00},
};

namespace {

// Row numbers of m_stCmd, so reordering that table changes what these commands send.
enum Code {
    kFeed = 1,
    kColor = 2,
    kReverse = 3,
    kTransfer = 4,
    kOut = 5,
    kStatus = 6,
    kCardType = 7,
};

constexpr int kPayload = 8;
constexpr int kDescriptor = 24;

using zvwire::Put16;
using zvwire::Put32;

// The header checksum covers the 16 bytes before it, frame number included.
void SealHeader(unsigned char* p) {
    Put16(p + 16, HeronQuill::Normal_Checksum(p, 16, 0));
}

// A short braced list is padded with zeros to 8 bytes: MakeTransfer(5) sends 05 and seven zeros.
Cmd Payload8(int index, const unsigned char (&payload)[kPayload]) {
    return HeronQuill::EncodeCMD(payload, kPayload, index, kPayload);
}

}  // namespace

unsigned short HeronQuill::Normal_Checksum(const unsigned char* data, unsigned int len,
                                           unsigned short start) {
    // The sum may wrap at 32 bits without harm, as 65536 divides 2^32; start 0xFFFF plus one byte
    // of 2 gives 1. Passing one sum as the next start continues it over separate buffers.
    unsigned int sum = start;
    for (unsigned int i = 0; i < len; ++i)
        sum += data[i];
    return sum & 0xFFFF;
}

Cmd HeronQuill::Frame(int index, const unsigned char* payload, int len, unsigned int checkLen,
                      unsigned short payloadSum) {
    if (index < 0 || index > 7 || len < 0)
        return Cmd();
    Cmd cmd(len + kHeaderLen);
    unsigned char* p = cmd.Data();
    Put32(p, kMagic);
    std::memcpy(p + 4, m_stCmd[index], 4);
    p[10] = 1;
    Put32(p + 12, checkLen);
    SealHeader(p);
    Put16(p + 18, payloadSum);
    if (payload && len > 0)
        std::memcpy(p + kHeaderLen, payload, len);
    return cmd;
}

Cmd HeronQuill::EncodeCMD(const unsigned char* src, unsigned int srcLen, int index, int len) {
    return Frame(index, src, len, srcLen, src ? Normal_Checksum(src, srcLen, 0) : 0);
}

bool HeronQuill::StampFrameNo(Cmd& cmd, unsigned char no) {
    unsigned char* p = cmd.Data();
    // The length test comes first so that Get32 does not read past a short command. Basic frames
    // start with 0x1B or 0x1C, not the magic's 0xFE, and are refused.
    if (cmd.GetLen() < kHeaderLen || zvwire::Get32(p) != kMagic)
        return false;
    p[8] = no;
    SealHeader(p);
    return true;
}

Cmd HeronQuill::MakeGetStatus() {
    return EncodeCMD(nullptr, 0, kStatus, 0);
}

// The turn value is not transmitted on this model.
Cmd HeronQuill::MakeFeedCard() {
    return Payload8(kFeed, {});
}

Cmd HeronQuill::MakeReverseCard(unsigned char) {
    return Payload8(kReverse, {});
}

Cmd HeronQuill::MakeOutCard() {
    return Payload8(kOut, {});
}

Cmd HeronQuill::MakeTransfer(unsigned char value) {
    return Payload8(kTransfer, {value});
}

Cmd HeronQuill::MakeCardType(unsigned char mode) {
    return Payload8(kCardType, {0x54, 0x48, 0, 0x4D, 0x44, mode});
}

Cmd HeronQuill::MakeSendYMCHead(const char* name, unsigned short width, unsigned short height,
                                const unsigned char* data, unsigned long size, unsigned short top,
                                rbn_type_e rbn, print_type_e printType) {
    if (size > 0 && !data)
        return Cmd();
    Cmd basic = Quill::MakeSendYMCHead(name, width, height, data, size, top, rbn, printType);
    if (basic.IsEmpty())
        return basic;
    // The frame carries the descriptor; its payload sum also covers the bitmap that the
    // transport writes right after it, summed in place rather than copied.
    const unsigned char* descriptor = basic.Data() + 8;
    unsigned short sum = Normal_Checksum(descriptor, kDescriptor, 0);
    if (size > 0)
        sum = Normal_Checksum(data, static_cast<unsigned int>(size), sum);
    // With a 1000-byte bitmap the length field says 1024, though the frame itself is only 44
    // bytes.
    return Frame(kColor, descriptor, kDescriptor, static_cast<unsigned int>(kDescriptor + size),
                 sum);
}
