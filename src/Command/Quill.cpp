/*
 * Assembles each command in a Cmd and returns it by value. Binary commands start with an 8-byte
 * head, made of the escape byte, the command byte, two parameter bytes and a 32-bit payload
 * length, followed by 8 or 24 payload bytes. The rewritable settings are text instead: a fixed
 * prefix, then a word, a letter or digits.
 */
#include "Command/Quill.h"

#include <cstdio>
#include <cstring>

#include "Command/WireBytes.h"

namespace {

enum : unsigned char {
    kEsc = 0x1B,
    kFs = 0x1C,
    kCr = 0x0D,
};

using zvwire::Put16;
using zvwire::Put32;

// 16-byte basic frame with only its command and parameter bytes set.
Cmd Frame16(unsigned char command, unsigned char p2, unsigned char p3) {
    Cmd cmd(16);
    Quill::InitCmdHead(cmd);
    cmd[1] = command;
    cmd[2] = p2;
    cmd[3] = p3;
    return cmd;
}

// ESC and an 8-byte "P..." prefix, then the value's digits and CR.
Cmd Setting(const char prefix[8], unsigned char value) {
    Cmd cmd(8 + (value >= 100 ? 3 : value >= 10 ? 2 : 1) + 1);
    std::memcpy(cmd.Data(), prefix, 8);
    cmd[cmd.GetLen()] = kCr;
    Quill::MachineSetting(cmd.Data(), value);
    return cmd;
}

// ESC and a 4-byte "P..;" prefix, one letter (0 when the value has none) and CR.
Cmd Letter(const char prefix[5], const char* letters, unsigned int value) {
    Cmd cmd(7);
    std::memcpy(cmd.Data(), prefix, 5);
    // Converted to unsigned, a negative value is large and takes the 0 branch too; in "FMB", 1
    // gives M and 3 gives 0.
    cmd[5] = value < std::strlen(letters) ? letters[value] : 0;
    cmd[cmd.GetLen()] = kCr;
    return cmd;
}

// Indexed by the numeric value of rw_card_type_e, so the order must follow that enumeration.
const char* const kCardWords[] = {"mblack", "mblue", "rblack", "custom1", "custom2", "custom3"};

}  // namespace

void Quill::InitCmdHead(Cmd& cmd) {
    if (cmd.IsEmpty())
        return;
    cmd[0] = kEsc;
    // A 16-byte frame announces 8 and a 32-byte one 24; a shorter command has no room for the
    // field.
    if (cmd.GetLen() >= 8)
        Put32(cmd.Data() + 4, cmd.GetLen() - 8);
}

void Quill::MakeRect(unsigned char* out, unsigned short a, unsigned short b, unsigned short c,
                     unsigned short d) {
    if (!out)
        return;
    Put16(out, a);
    Put16(out + 2, b);
    Put16(out + 4, c);
    Put16(out + 6, d);
}

int Quill::MachineSetting(unsigned char* out, unsigned char value) {
    if (!out)
        return 0;
    // Three digits and the terminator are the longest case, 255. The terminator is not copied, so
    // 7 returns 9 and 200 returns 11; out needs at least that many bytes.
    char digits[4];
    int n = std::snprintf(digits, sizeof digits, "%u", value);
    std::memcpy(out + 8, digits, n);
    return 8 + n;
}

Cmd Quill::MakeGetStatus() {
    Cmd cmd = Frame16(0x41, 0x50, 0);
    // Replaces the ESC that InitCmdHead put there.
    cmd[0] = kFs;
    return cmd;
}

Cmd Quill::MakeFeedCard() {
    return Frame16(0x50, 0, 0);
}

Cmd Quill::MakeSetYMC(unsigned short x, unsigned short y, unsigned short width,
                      unsigned short height, dpi_mode_e mode) {
    Cmd cmd(32);
    InitCmdHead(cmd);
    cmd[1] = 0x43;
    MakeRect(cmd.Data() + 8, x, y, width, height);
    cmd[17] = mode;
    return cmd;
}

Cmd Quill::MakeSetK(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                    dpi_mode_e mode) {
    // MakeSetYMC is virtual, so an override of it changes this command and MakeSetO as well.
    Cmd cmd = MakeSetYMC(x, y, width, height, mode);
    cmd[1] = 0x4D;
    return cmd;
}

Cmd Quill::MakeSetO(unsigned short x, unsigned short y, unsigned short width, unsigned short height,
                    dpi_mode_e mode) {
    Cmd cmd = MakeSetYMC(x, y, width, height, mode);
    cmd[1] = 0x4B;
    return cmd;
}

// The length from InitCmdHead is overwritten: 1000 bitmap bytes give 1024. HeronQuill takes bytes
// 8 to 31 as its descriptor, so a changed layout here changes that frame too.
Cmd Quill::MakeSendYMCHead(const char* name, unsigned short width, unsigned short height,
                           const unsigned char* /*data*/, unsigned long size, unsigned short top,
                           rbn_type_e rbn, print_type_e printType) {
    if (!name)
        return Cmd();
    Cmd cmd(32);
    InitCmdHead(cmd);
    cmd[1] = 0x44;
    // The length also counts the bitmap that follows the header on the wire.
    Put32(cmd.Data() + 4, static_cast<unsigned int>(size + 24));
    // At most 8 name bytes are taken, without a terminator, so the name cannot run into byte 16.
    std::memcpy(cmd.Data() + 8, name, strnlen(name, 8));
    cmd[16] = 0xFF;
    Put16(cmd.Data() + 17, width);
    Put16(cmd.Data() + 19, height);
    cmd[21] = rbn;
    cmd[22] = printType;
    Put16(cmd.Data() + 23, top);
    return cmd;
}

Cmd Quill::MakeReverseCard(unsigned char value) {
    return Frame16(0x52, 0, value);
}

Cmd Quill::MakeOutCard() {
    return Frame16(0x45, 0, 0);
}

Cmd Quill::MakeTransfer(unsigned char value) {
    return Frame16(0x54, 0, value);
}

Cmd Quill::MakeCardType(unsigned char mode) {
    Cmd cmd = Frame16(0x80, 0, 0);
    cmd[13] = mode;
    return cmd;
}

Cmd Quill::MakeRWCardType(rw_card_type_e type) {
    // The unsigned comparison turns away negative values as well as those past the last word.
    if (static_cast<unsigned int>(type) >= sizeof kCardWords / sizeof kCardWords[0])
        return Cmd();
    Cmd cmd(16);
    std::memcpy(cmd.Data(), "\x1BPrw;", 5);
    std::memcpy(cmd.Data() + 5, kCardWords[type], std::strlen(kCardWords[type]));
    cmd[cmd.GetLen()] = kCr;
    return cmd;
}

Cmd Quill::MakeRWCardOutput(rw_card_output_e output) {
    return Letter("\x1BPme;", "am", output);
}

Cmd Quill::MakeRWCardInput(rw_card_input_e input) {
    return Letter("\x1BPmi;", "FMB", input);
}

Cmd Quill::MakePrintTemperature(unsigned char value) {
    return Setting("\x1BPl;k;=;", value);
}

Cmd Quill::MakeContrast(unsigned char value) {
    return Setting("\x1BPc;k;=;", value);
}

Cmd Quill::MakePrintSpeed(unsigned char value) {
    return Setting("\x1BPs;k;=;", value);
}

Cmd Quill::MakeErasingTemperature(unsigned char value) {
    return Setting("\x1BPc;e;=;", value);
}
