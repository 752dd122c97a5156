// A printer that takes everything and never answers: the engine's bytes kept in memory.
#pragma once

#include <vector>

#include "Command/Transport.h"

class MemoryTransport : public Transport {
public:
    size_t Write(const unsigned char* data, size_t len) override {
        bytes.insert(bytes.end(), data, data + len);
        return len;
    }
    bool Flush() override { return true; }
    int WaitReadable(long long) override { return 0; }
    ssize_t Read(unsigned char*, size_t, long long) override { return -1; }

    std::vector<unsigned char> bytes;
};
