/*
 * Checks the byte buffer that carries a command: its zero fill, its clamped indexing, the empty
 * state and copies that share nothing.
 */
#include <gtest/gtest.h>

#include "Command/Cmd.h"

namespace {

TEST(Cmd, SizeZeroOrLessIsEmpty) {
    for (int size : {0, -3}) {
        Cmd cmd(size);
        EXPECT_TRUE(cmd.IsEmpty());
        EXPECT_EQ(cmd.GetLen(), 0);
        EXPECT_EQ(cmd.Data(), nullptr);
    }
}

TEST(Cmd, StartsZeroFilled) {
    Cmd cmd(32);
    ASSERT_FALSE(cmd.IsEmpty());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(cmd[i], 0) << i;
}

TEST(Cmd, IndexIsClampedIntoTheArray) {
    Cmd cmd(4);
    cmd[0] = 1;
    cmd[3] = 4;
    EXPECT_EQ(cmd[-1], 1);
    EXPECT_EQ(cmd[4], 4);
    EXPECT_EQ(cmd[100], 4);
    // Writing at the length lands on the last byte: how setting commands place their CR.
    cmd[cmd.GetLen()] = 0x0D;
    EXPECT_EQ(cmd.Data()[3], 0x0D);
}

TEST(Cmd, IndexingAnEmptyCommandTouchesNoMemoryOfIt) {
    Cmd cmd;
    // No byte exists even for index 0, so the write has to land outside the command and leave its
    // length at 0.
    cmd[0] = 7;
    EXPECT_TRUE(cmd.IsEmpty());
}

TEST(Cmd, CopyOwnsItsOwnBytes) {
    Cmd a(3);
    a[1] = 9;
    // Copy construction here and assignment below must both allocate; a shared buffer would show
    // b's 5 in a.
    Cmd b(a);
    b[1] = 5;
    Cmd c;
    c = a;
    EXPECT_EQ(a[1], 9);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(c.GetLen(), 3);
    EXPECT_EQ(c[1], 9);
    EXPECT_NE(c.Data(), a.Data());
}

}  // namespace
