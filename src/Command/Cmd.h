// One encoded printer command: an owned, zero-filled byte array.
#pragma once

#include <memory>

class Cmd {
public:
    // A size of 0 or less gives an empty command.
    explicit Cmd(int size = 0);
    Cmd(const Cmd& other);
    Cmd& operator=(const Cmd& other);
    Cmd(Cmd&& other) noexcept;
    Cmd& operator=(Cmd&& other) noexcept;
    ~Cmd();

    // The index is clamped into the array: below 0 gives byte 0, at or past the end the
    // last byte, so writing at GetLen() places a closing byte.
    unsigned char& operator[](int i);
    unsigned char operator[](int i) const;

    operator unsigned char*() { return m_data.get(); }
    unsigned char* Data() { return m_data.get(); }
    const unsigned char* Data() const { return m_data.get(); }
    int GetLen() const { return m_len; }
    bool IsEmpty() const { return !m_data; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    int m_len = 0;
};
