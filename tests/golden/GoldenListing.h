// The committed form of a golden stream: its digest and a compact listing of its commands.
#pragma once

#include <cstdint>
#include <string>

// FNV-1a, 64 bits: stable everywhere, enough to tell two streams apart.
uint64_t Fnv1a64(const unsigned char* data, size_t len);
std::string Hex64(uint64_t value);

// The first line of a listing: the stream's size and digest and the filter's exit status.
std::string DigestLine(const std::string& stream, int exitStatus);

// The digest line, then one line per command with its fields; a bitmap is given by its size,
// digest and count of non-zero bytes. `model` picks the rewritable data length the decoder
// expects.
std::string StreamListing(const std::string& stream, int exitStatus, int model);

// The first line of a listing.
std::string FirstLine(const std::string& listing);

// The lines that differ between two listings, "-" expected and "+" actual, with a line of
// context before each run; at most `maxLines` lines.
std::string ListingDiff(const std::string& expected, const std::string& actual,
                        size_t maxLines = 40);
