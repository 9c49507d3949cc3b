/*
 * Checks that BigTableAlloc returns zeroed memory aligned to 2 MiB and refuses sizes it cannot
 * serve.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/bigtable.h"

TEST(BigTable, ZeroedAlignedAndWritableToItsLastByte) {
  // Sizes below, at and across the 2 MiB page, as the tables ask for them.
  for (size_t bytes : {size_t{48}, size_t{2} << 20, (size_t{5} << 20) + 24}) {
    unsigned char *t = static_cast<unsigned char *>(BigTableAlloc(bytes));
    ASSERT_NE(t, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % (size_t{2} << 20), 0u) << bytes;
    for (size_t i : {size_t{0}, bytes / 2, bytes - 1}) EXPECT_EQ(t[i], 0) << bytes << " at " << i;
    std::memset(t, 0xa5, bytes);
    EXPECT_EQ(t[bytes - 1], 0xa5);
    BigTableFree(t, bytes);
  }
}

TEST(BigTable, RefusesEmptyAndImpossibleSizes) {
  EXPECT_EQ(BigTableAlloc(0), nullptr);
  EXPECT_EQ(BigTableAlloc(SIZE_MAX), nullptr);
  // Rounded up to a multiple of 2 MiB, this size is 2^64, which wraps to 0 in a 64-bit size_t.
  EXPECT_EQ(BigTableAlloc(SIZE_MAX - (size_t{1} << 20)), nullptr);
  // Freeing null is allowed, whatever the size says.
  BigTableFree(nullptr, 100);
}
