// SameText splits texts by length into overlapping word loads; a fault at one of the edges
// (a length of 3, 4, 7, 8, 16 or 17, a difference in the last byte) would call two different
// names the same and keep drawing the old mesh or material.
#include "engine/core/same_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cs {
namespace {

TEST(SameText, AgreesWithStringEqualityAtEveryLengthAndPosition) {
  for (size_t n = 0; n <= 40; ++n) {
    const std::string a(n, 'a');
    std::string b = a;
    EXPECT_TRUE(SameText(a, b)) << "length " << n;
    for (size_t i = 0; i < n; ++i) {
      b[i] = 'b';
      EXPECT_FALSE(SameText(a, b)) << "length " << n << ", differing at " << i;
      b[i] = 'a';
    }
    EXPECT_FALSE(SameText(a, a + "a")) << "length " << n << " against one longer";
  }
}

TEST(SameText, ComparesOnlyTheTextsNotWhatFollowsThem) {
  // Views into longer buffers: the bytes after each view differ and must not count.
  const std::string x = "disc_meshXXXXXXXXXXXXXXXXX", y = "disc_meshYYYYYYYYYYYYYYYYY";
  for (size_t n = 0; n <= 9; ++n)
    EXPECT_TRUE(SameText(std::string_view(x).substr(0, n), std::string_view(y).substr(0, n)))
        << "length " << n;
  EXPECT_FALSE(SameText(std::string_view(x).substr(0, 10), std::string_view(y).substr(0, 10)));
}

}  // namespace
}  // namespace cs
