/*
 * Turns a captured printer stream into text that can be compared line by line. StreamListing puts
 * the digest line first, then one line per decoded event, with bitmaps reduced to size, hash and
 * nonzero count so that the listing stays short. FirstLine takes that digest back out of a
 * listing, and ListingDiff shows where two listings part.
 */
#include "golden/GoldenListing.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "decoder/StreamDecoder.h"

uint64_t Fnv1a64(const unsigned char* data, size_t len) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < len; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Zero-padded to 16 digits plus the terminator; StreamListing relies on the fixed width when it
// cuts digits off.
std::string Hex64(uint64_t value) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

namespace {

std::string Bytes(const std::vector<unsigned char>& bytes) {
    size_t ink = 0;
    for (unsigned char b : bytes)
        ink += b != 0;
    std::ostringstream out;
    out << " data=" << bytes.size() << "B/" << Hex64(Fnv1a64(bytes.data(), bytes.size()))
        << " nonzero=" << ink;
    return out.str();
}

// A final newline adds no empty line, so texts that differ only there give an empty diff.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

std::string DigestLine(const std::string& stream, int exitStatus) {
    const auto* data = reinterpret_cast<const unsigned char*>(stream.data());
    return "stream " + std::to_string(stream.size()) + "B/" + Hex64(Fnv1a64(data, stream.size())) +
           " exit=" + std::to_string(exitStatus);
}

std::string StreamListing(const std::string& stream, int exitStatus, int model) {
    const auto* data = reinterpret_cast<const unsigned char*>(stream.data());
    zvdec::Options options;
    // 82 * 1016 = 83312 bytes for model 350, 81 * 1016 = 82296 for any other.
    options.rwDataBytes = static_cast<size_t>(model == 350 ? 82 : 81) * 1016;
    std::ostringstream out;
    out << DigestLine(stream, exitStatus) << "\n";
    for (const zvdec::Event& e : zvdec::StreamDecoder::DecodeAll(data, stream.size(), options)) {
        out << zvdec::CommandName(e.command);
        if (e.extended) {
            // Dropping the first 8 of 16 digits leaves the low 32 bits.
            out << " frame=" << e.frameNo << " code=" << Hex64(e.code).substr(8);
            // Shown only on a mismatch: "sums=10" is a good header sum with a bad payload sum.
            if (!e.headerSumOk || !e.payloadSumOk)
                out << " sums=" << e.headerSumOk << e.payloadSumOk;
        }
        if (!e.text.empty())
            out << " \"" << e.text << "\"";
        for (const auto& p : e.params)
            out << " " << p.first << "=" << p.second;
        if (!e.bitmap.empty())
            out << Bytes(e.bitmap);
        if (!e.Ok()) {
            out << " problem=" << zvdec::ProblemName(e.problem) << " length=" << e.length
                << Bytes(e.head);
        }
        out << "\n";
    }
    return out.str();
}

std::string FirstLine(const std::string& listing) {
    return listing.substr(0, listing.find('\n'));
}

std::string ListingDiff(const std::string& expected, const std::string& actual, size_t maxLines) {
    const std::vector<std::string> a = Lines(expected), b = Lines(actual);
    // Longest common subsequence; listings are a few dozen lines.
    std::vector<std::vector<unsigned>> lcs(a.size() + 1, std::vector<unsigned>(b.size() + 1));
    // lcs[i][j] is the common length of a from i and b from j. It is filled from the end, since
    // each cell needs its later neighbours; the extra row and column stay 0.
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            lcs[i][j] =
                a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        }
    }
    std::vector<std::string> out;
    size_t i = 0, j = 0;
    bool inRun = false;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
            inRun = false;
            continue;
        }
        // One matching line of context opens each run, unless the run starts at the top of either
        // listing.
        if (!inRun && (i > 0 && j > 0))
            out.push_back("  " + a[i - 1]);
        inRun = true;
        // The bounds tests come first to keep the table lookups in range. Ties take the removal,
        // so x,y against x,z gives "  x", "- y", "+ z".
        if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1]))
            out.push_back("- " + a[i++]);
        else
            out.push_back("+ " + b[j++]);
    }
    std::string text;
    for (size_t k = 0; k < out.size() && k < maxLines; ++k)
        text += out[k] + "\n";
    if (out.size() > maxLines)
        text += "  ... " + std::to_string(out.size() - maxLines) + " more\n";
    return text;
}
