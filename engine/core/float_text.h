#pragma once
// Floating-point numbers to and from text, exactly and independent of the locale.
//
// - The standard library's floating-point <charconv> where it has one (libstdc++); the browser
//   build's libc++ lacks it, and there the C library's correctly rounded printf and strtod give
//   the same text (the shortest digits are searched for, then laid out as the standard says).
// - Like std::to_chars, the writers return the end of what they wrote, or nullptr when the
//   buffer is too small; nothing is NUL-terminated.

#include <string_view>
#include <system_error>

namespace cs {

/// The shortest text that reads back as exactly `value` ("0.1", "1e+20").
char* ShortestChars(char* first, char* last, double value);
char* ShortestChars(char* first, char* last, float value);

/// `value` with exactly `decimals` digits after the point ("0.333333").
char* FixedChars(char* first, char* last, float value, int decimals);

/// Reads a whole decimal number as std::from_chars does: an optional '-', digits with an
/// optional point and exponent, no spaces, '+' or hex. `used` is how many characters formed
/// the number (0 when none did); the error is std::errc::result_out_of_range when the exponent
/// is beyond double's range (`value` is then not to be used).
struct ParsedDouble {
  double value = 0.0;
  size_t used = 0;
  std::errc ec = std::errc::invalid_argument;
};
ParsedDouble ParseDouble(std::string_view text);

/// The same without floating-point <charconv>: what the functions above are where the standard
/// library lacks it. Here so that tests hold it to the standard library's results.
namespace portable {
char* ShortestChars(char* first, char* last, double value);
char* ShortestChars(char* first, char* last, float value);
char* FixedChars(char* first, char* last, float value, int decimals);
ParsedDouble ParseDouble(std::string_view text);
}  // namespace portable

}  // namespace cs
