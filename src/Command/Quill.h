// Encoder of the printer command language: basic frames and the rewritable setting
// commands. It only builds bytes; a command it cannot build comes back empty.
#pragma once

#include "Command/Cmd.h"
#include "Command/CmdTypes.h"
#include "Job/JobInfo.h"

class Quill {
public:
    virtual ~Quill() = default;

    virtual Cmd MakeGetStatus();
    // Always feed mode 0.
    virtual Cmd MakeFeedCard();
    // Area of the colour panels; callers pass a rectangle's left, top, right, bottom.
    virtual Cmd MakeSetYMC(unsigned short x, unsigned short y, unsigned short width,
                           unsigned short height, dpi_mode_e mode);
    virtual Cmd MakeSetK(unsigned short x, unsigned short y, unsigned short width,
                         unsigned short height, dpi_mode_e mode);
    // Header announcing a panel bitmap of `size` bytes that the transport sends right
    // after it; `data` is not part of the basic frame. A null name gives an empty command.
    // Its side byte is always 0.
    virtual Cmd MakeSendYMCHead(const char* name, unsigned short width, unsigned short height,
                                const unsigned char* data, unsigned long size, unsigned short top,
                                rbn_type_e rbn, print_type_e printType);
    virtual Cmd MakeReverseCard(unsigned char value);
    virtual Cmd MakeOutCard();
    virtual Cmd MakeTransfer(unsigned char value);
    // Every card is of the default type 0.
    virtual Cmd MakeCardType(unsigned char mode);
    virtual Cmd MakeSetO(unsigned short x, unsigned short y, unsigned short width,
                         unsigned short height, dpi_mode_e mode);

    // Escape byte 0x1B and payload length GetLen() - 8.
    static void InitCmdHead(Cmd& cmd);
    // Four 16-bit little-endian values into out[0..7]; nothing when out is null.
    static void MakeRect(unsigned char* out, unsigned short a, unsigned short b, unsigned short c,
                         unsigned short d);
    // Decimal digits of `value` from out[8]; returns the command length so far
    // (9 for one digit, 10 for two), 0 when out is null.
    static int MachineSetting(unsigned char* out, unsigned char value);

    // Setting commands of the rewritable models. A card type without a word is empty;
    // an input or output value outside its table puts 0 in the letter's place.
    static Cmd MakeRWCardType(rw_card_type_e type);
    static Cmd MakeRWCardOutput(rw_card_output_e output);
    static Cmd MakeRWCardInput(rw_card_input_e input);
    static Cmd MakePrintTemperature(unsigned char value);
    static Cmd MakeContrast(unsigned char value);
    static Cmd MakePrintSpeed(unsigned char value);
    static Cmd MakeErasingTemperature(unsigned char value);
};
