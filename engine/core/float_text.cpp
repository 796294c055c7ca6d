/*
 * Writes floating-point numbers as text and parses them back. Where the library defines
 * __cpp_lib_to_chars the public functions wrap std::to_chars and std::from_chars; otherwise they
 * forward to the `portable` versions built on snprintf, strtof and strtod. The portable code is
 * compiled in both cases, so the two can be compared side by side.
 */
#include "engine/core/float_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace cs {

namespace portable {
namespace {

// Parses at the type being tested. Reading a float's text as a double would fail the comparison,
// since the double 0.1 is not equal to 0.1f.
template <class T>
T ReadBack(const char* text) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// Writes nothing when the range is too small. An exact fit is enough, as no NUL is added.
char* Copy(const std::string& text, char* first, char* last) {
  if (text.size() > static_cast<size_t>(last - first)) return nullptr;
  return std::copy(text.begin(), text.end(), first);
}

// The standard's shortest form: the fewest significant digits that read back as `value`, in
// fixed or scientific notation, whichever is shorter (fixed on a tie); a fixed integer is
// written with its exact digits, as the standard library does.
template <class T>
char* Shortest(char* first, char* last, T value) {
  // 0 and -0 compare equal, so only signbit can tell which text to write.
  if (value == 0) return Copy(std::signbit(value) ? "-0" : "0", first, last);
  char sci[64];
  const int maxDigits = std::numeric_limits<T>::max_digits10;
  int digits = 1;
  // Tries one more significant digit each time until the text reads back as the same value; 0.1f
  // stops at once with "1e-01". max_digits10 digits (9 for float, 17 for double) are enough for
  // any value, so the last try needs no test.
  for (;; ++digits) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    if (digits == maxDigits || ReadBack<T>(sci) == value) break;
  }
  // sci: [-]d[.ddd]e(+|-)XX
  const std::string text(sci);
  const bool negative = text.front() == '-';
  const size_t e = text.find('e');
  std::string mantissa;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (text[i] != '.') mantissa += text[i];
  const int exponent = std::atoi(text.c_str() + e + 1);
  const std::string sign = negative ? "-" : "";

  std::string fixed;
  // All significant digits lie before the point. The value is printed in full because padding with
  // zeros could change it: the float 123456792 has the shortest digits 12345679, and padding would
  // give 123456790.
  if (exponent >= 0 && exponent + 1 >= digits) {
    // The largest double has 309 digits before the point, so 400 leaves room for the sign and the
    // NUL.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.0f", static_cast<double>(value));
    fixed = exact;
  } else if (exponent >= 0) {
    // For 123.456 the mantissa is "123456" and the exponent 2, so the first three digits go before
    // the point.
    fixed = sign + mantissa.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            mantissa.substr(static_cast<size_t>(exponent) + 1);
  } else {
    // For 0.00012 the exponent is -4, which puts three zeros between the point and "12".
    fixed = sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
  }
  // "0.00012" and "1.2e-04" are both 7 characters, so fixed wins; "0.00001" loses to "1e-05".
  return Copy(fixed.size() <= text.size() ? fixed : text, first, last);
}

}  // namespace

char* ShortestChars(char* first, char* last, double value) {
  return Shortest(first, last, value);
}

char* ShortestChars(char* first, char* last, float value) {
  return Shortest(first, last, value);
}

char* FixedChars(char* first, char* last, float value, int decimals) {
  const auto size = static_cast<size_t>(last - first);
  // snprintf also writes a NUL, for which the caller's range may have no room, so the text is
  // built here first.
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  // `n` is the length of the full text, so 64 or more means that `buffer` holds only a cut-off
  // copy.
  if (n < 0 || static_cast<size_t>(n) > size || static_cast<size_t>(n) >= sizeof buffer)
    return nullptr;
  for (int i = 0; i < n; ++i)
    first[i] = buffer[i];
  return first + n;
}

// Finds the longest prefix that forms a number and ignores what follows: "1.5abc" gives 1.5 with
// `used` 3.
ParsedDouble ParseDouble(std::string_view text) {
  ParsedDouble out;
  // strtod takes more than from_chars does (spaces, '+', hex, "infinity"): only the characters
  // from_chars would look at are handed to it.
  size_t n = 0;
  if (n < text.size() && text[n] == '-') ++n;
  const size_t body = n;
  // "inf", "infinity" and "nan" in any case, as from_chars reads them.
  const auto word = [&](std::string_view w) {
    if (text.size() - body < w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[body + i])) != w[i]) return false;
    return true;
  };
  if (word("inf") || word("nan")) {
    const bool nan = word("nan");
    out.used = body + (word("infinity") ? 8 : 3);
    out.value =
        nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    // `body` is 1 exactly when a '-' was read.
    if (body == 1) out.value = -out.value;
    out.ec = std::errc();
    return out;
  }
  const auto digit = [&](size_t i) {
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
  };
  while (digit(n))
    ++n;
  if (n < text.size() && text[n] == '.') {
    ++n;
    while (digit(n))
      ++n;
  }
  // Catches "", "-", "." and "-.", and returns the defaults: nothing used, invalid_argument. "5."
  // and ".5" do pass.
  if (n == body || (n == body + 1 && text[body] == '.')) return out;  // no digits
  if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
    size_t e = n + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    // The exponent counts only if it has a digit; "1e+" is read as 1 with `used` 1.
    if (digit(e)) {
      while (digit(e))
        ++e;
      n = e;
    }
  }
  // A string_view need not end in a NUL, and strtod would read on past it.
  const std::string number(text.substr(0, n));
  // strtod sets errno on failure but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  out.value = std::strtod(number.c_str(), &end);
  out.used = static_cast<size_t>(end - number.c_str());
  // strtod reports ERANGE for subnormal results too; from_chars only when nothing fits.
  const bool outOfRange = errno == ERANGE && (std::isinf(out.value) || out.value == 0.0);
  out.ec = outOfRange ? std::errc::result_out_of_range : std::errc();
  return out;
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

char* ShortestChars(char* first, char* last, double value) {
  const auto [ptr, ec] = std::to_chars(first, last, value);
  return ec == std::errc() ? ptr : nullptr;
}

char* ShortestChars(char* first, char* last, float value) {
  const auto [ptr, ec] = std::to_chars(first, last, value);
  return ec == std::errc() ? ptr : nullptr;
}

char* FixedChars(char* first, char* last, float value, int decimals) {
  const auto [ptr, ec] = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? ptr : nullptr;
}

ParsedDouble ParseDouble(std::string_view text) {
  ParsedDouble out;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out.value,
                                         std::chars_format::general);
  // When nothing matches, from_chars returns the start of the text, so `used` is 0.
  out.used = static_cast<size_t>(ptr - text.data());
  out.ec = ec;
  return out;
}

#else

char* ShortestChars(char* first, char* last, double value) {
  return portable::ShortestChars(first, last, value);
}

char* ShortestChars(char* first, char* last, float value) {
  return portable::ShortestChars(first, last, value);
}

char* FixedChars(char* first, char* last, float value, int decimals) {
  return portable::FixedChars(first, last, value, decimals);
}

ParsedDouble ParseDouble(std::string_view text) {
  return portable::ParseDouble(text);
}

#endif

}  // namespace cs
