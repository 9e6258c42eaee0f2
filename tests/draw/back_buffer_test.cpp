/*
 * Exercises the value semantics of TBackBuffer: a new buffer reads zero at two opposite corners, a
 * copy keeps its own pixels, and a swap hands over the pixel storage.
 */
#include "draw/back_buffer.h"

#include <gtest/gtest.h>

#include <utility>

namespace mapedit::testing {
namespace {

TEST(BackBuffer, StartsBlackAndCopiesAreIndependent) {
    TBackBuffer first;
    EXPECT_EQ(first.At(0, 0), 0);
    EXPECT_EQ(first.At(ScreenWidth - 1, ScreenHeight - 1), 0);
    first.At(5, 7) = 0x1234;
    first.At(ScreenWidth - 1, ScreenHeight - 1) = 0xFFFF;

    TBackBuffer copy(first);
    TBackBuffer assigned;
    assigned = first;
    // Overwrites the source once both copies exist, so a copy that shared storage with it would
    // read 0x0101 below.
    first.Fill(0x0101);
    for (const TBackBuffer* buffer : {&copy, &assigned}) {
        EXPECT_EQ(buffer->At(5, 7), 0x1234);
        EXPECT_EQ(buffer->At(ScreenWidth - 1, ScreenHeight - 1), 0xFFFF);
        EXPECT_EQ(buffer->At(6, 7), 0);
    }
    EXPECT_EQ(first.At(5, 7), 0x0101);
}

TEST(BackBuffer, SwappingAndReusingAMovedFromBuffer) {
    TBackBuffer a;
    TBackBuffer b;
    a.At(1, 1) = 1;
    b.At(1, 1) = 2;
    // Taken before the swap: finding this address under b afterwards proves the storage changed
    // hands.
    const std::uint16_t* aPixels = a.Data();
    std::swap(a, b);
    EXPECT_EQ(a.At(1, 1), 2);
    EXPECT_EQ(b.At(1, 1), 1);
    EXPECT_EQ(b.Data(), aPixels) << "a swap exchanges the pixels, it does not copy them";

    TBackBuffer taken(std::move(a));
    EXPECT_EQ(taken.At(1, 1), 2);
    a = b; // a moved-from buffer takes a copy again
    EXPECT_EQ(a.At(1, 1), 1);
    EXPECT_NE(a.Data(), b.Data());
}

} // namespace
} // namespace mapedit::testing
