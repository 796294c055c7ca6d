// The browser build formats and reads numbers without floating-point <charconv>; a digit of
// difference there would change saved scripts, scene dumps and the HUD's "12.3K" between the
// two builds. The portable path is held to the standard library's results here.
#include "engine/core/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace cs {
namespace {

// What a writer wrote into `buffer`, or "<null>" when it refused.
std::string Written(const char* buffer, const char* end) {
  return end ? std::string(buffer, static_cast<size_t>(end - buffer)) : "<null>";
}

// Formats through the chosen writer and returns a string, so a refusal shows up as "<null>" in a
// comparison instead of being read as text.
template <class T>
std::string Shortest(T value, bool portableOne) {
  char buffer[64];
  return Written(buffer, portableOne
                             ? portable::ShortestChars(buffer, buffer + sizeof buffer, value)
                             : ShortestChars(buffer, buffer + sizeof buffer, value));
}

// Six decimals throughout. The tests pass values from 0 to 1, which take eight characters, as in
// "0.500000".
std::string Fixed(float value, bool portableOne) {
  char buffer[32];
  return Written(buffer, portableOne
                             ? portable::FixedChars(buffer, buffer + sizeof buffer, value, 6)
                             : FixedChars(buffer, buffer + sizeof buffer, value, 6));
}

TEST(FloatText, ThePortableShortestTextIsTheStandardOne) {
  // The fixed seed makes a failure repeat on the next run.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach all exponents, tiny and huge, where a uniform range of values
    // would mostly give large ones. Patterns that are infinities or NaNs are skipped.
    const float f = std::bit_cast<float>(bits(random));
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(Shortest(f, true), Shortest(f, false));
  }
  // 16777217 is 2^24 + 1, which a float cannot hold; it becomes 16777216.
  for (const float f : {0.0f, -0.0f, 1.0f, 0.1f, 1e10f, 3.4e15f, 9.028231e10f, 16777217.0f})
    EXPECT_EQ(Shortest(f, true), Shortest(f, false)) << f;
  // 5e-324 gives the smallest positive double and 1.7976931348623157e308 the largest finite one.
  for (const double d : {0.1, 12.35, 100.0, 999.99, 1e-7, 5e-324, 1.7976931348623157e308, 1e23})
    EXPECT_EQ(Shortest(d, true), Shortest(d, false)) << d;
  char tiny[2];
  // Two characters cannot hold 0.25, so the writer must refuse with null rather than cut the text
  // short.
  EXPECT_EQ(portable::ShortestChars(tiny, tiny + sizeof tiny, 0.25f), nullptr);
}

TEST(FloatText, ThePortableFixedTextHasTheStandardDigits) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 20000; ++i) {
    const float f = unit(random);
    ASSERT_EQ(Fixed(f, true), Fixed(f, false)) << f;
  }
  // Halfway cases and the ends of the range.
  for (const float f : {0.0f, 1.0f, 0.0000005f, 0.9999995f, 0.125f, 0.3333333f})
    EXPECT_EQ(Fixed(f, true), Fixed(f, false)) << f;
  char tiny[4];
  // "0.500000" needs eight characters and only four are offered.
  EXPECT_EQ(portable::FixedChars(tiny, tiny + sizeof tiny, 0.5f, 6), nullptr);
}

TEST(FloatText, ThePortableReaderTakesWhatTheStandardOneTakes) {
  struct Case {
    const char* text;
  };
  // No expected results are listed, because ParseDouble supplies them. The texts cover unfinished
  // exponents ("1e+"), trailing text ("12abc"), a leading plus or space, and values too large or
  // too small for a double.
  const Case cases[] = {{"0"},      {"-0"},     {"1.5"},      {".5"},  {"5."},    {"-2.25e3"},
                        {"1e"},     {"1e+"},    {"1E-2"},     {"+1"},  {" 1"},    {"-"},
                        {"."},      {"-."},     {"0x10"},     {"inf"}, {"nan"},   {"1e999"},
                        {"-1e999"}, {"1e-999"}, {"4.9e-324"}, {"1,5"}, {"12abc"}, {""},
                        {"00012"},  {"1e0001"}};
  for (const Case& c : cases) {
    const ParsedDouble want = ParseDouble(c.text);
    const ParsedDouble got = portable::ParseDouble(c.text);
    EXPECT_EQ(got.used, want.used) << '"' << c.text << '"';
    EXPECT_EQ(got.ec, want.ec) << '"' << c.text << '"';
    // Values are compared only when both readers succeeded; for a failure, the error code and the
    // used length are what must agree.
    if (want.ec == std::errc() && got.ec == std::errc()) {
      // NaN is unequal even to itself, so it needs its own check.
      if (std::isnan(want.value))
        EXPECT_TRUE(std::isnan(got.value)) << '"' << c.text << '"';
      else
        EXPECT_EQ(got.value, want.value) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace cs
