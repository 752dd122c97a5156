// zavcp-inspect: a card-printer command stream read back as a listing of its commands,
// a summary per card and, on request, a picture of every panel and of every card side.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

namespace zvinspect {

struct InspectOptions {
    int model = 0;       // printer model; 0 when not given (the stream tells what it can)
    std::string pngDir;  // folder for the pictures; empty for none
    bool json = false;
};

// Exit statuses.
constexpr int kSound = 0;
constexpr int kFaulty = 1;  // the stream has bad commands or a card that was not ejected
constexpr int kFailed = 2;  // usage error, unreadable input, unwritable picture

// Reads `in` to its end in pieces, writing the listing to `out` as the commands arrive and
// the tool's own failures to `err`.
int Inspect(const InspectOptions& options, std::FILE* in, std::ostream& out, std::ostream& err);

// The command line: zavcp-inspect [--model N] [--png DIR] [--json] FILE|-
int InspectMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

extern const char* const kUsage;

}  // namespace zvinspect
