/*
 * Holds one command's bytes. Copies are deep, moves leave the source empty with length 0, and an
 * index is clamped into the array.
 */
#include "Command/Cmd.h"

#include <cstring>

namespace {
// Target of indexing into an empty command, which has no byte to clamp to.
unsigned char g_noByte;
}  // namespace

Cmd::Cmd(int size) {
    if (size > 0) {
        m_data.reset(new unsigned char[size]());
        m_len = size;
    }
}

Cmd::Cmd(const Cmd& other) : Cmd(other.m_len) {
    if (m_data)
        std::memcpy(m_data.get(), other.m_data.get(), m_len);
}

Cmd& Cmd::operator=(const Cmd& other) {
    // The copy is built before the old bytes go, so a failed allocation leaves this command as it
    // was.
    if (this != &other)
        *this = Cmd(other);
    return *this;
}

Cmd::Cmd(Cmd&& other) noexcept : m_data(std::move(other.m_data)), m_len(other.m_len) {
    other.m_len = 0;
}

Cmd& Cmd::operator=(Cmd&& other) noexcept {
    m_data = std::move(other.m_data);
    m_len = other.m_len;
    other.m_len = 0;
    return *this;
}

Cmd::~Cmd() = default;

unsigned char& Cmd::operator[](int i) {
    if (!m_data) {
        // Cleared on each access, so an earlier write here is not read back.
        g_noByte = 0;
        return g_noByte;
    }
    if (i < 0)
        i = 0;
    // With 8 bytes, index 8 lands on byte 7.
    if (i >= m_len)
        i = m_len - 1;
    return m_data[i];
}

unsigned char Cmd::operator[](int i) const {
    return (*const_cast<Cmd*>(this))[i];
}
