#pragma once
// Reading the numbers and flags that drawing variables and props hold as text.

#include <optional>
#include <string>
#include <string_view>

namespace zorva::TextValues {

// The text without leading and trailing blanks (spaces, tabs, line breaks).
std::string_view trim(std::string_view text);
// The whole trimmed text as a decimal number ("1e3", "-2.5"); none for
// anything else, including "inf" and "nan".
std::optional<double> number(std::string_view text);
std::optional<double> number(const std::string& text);
std::optional<double> number(const char* text);
std::optional<double> number(const std::optional<std::string>& text);
// The whole text, exactly as given, as a plain decimal number: an optional
// sign, digits with at most one point (at least one digit), an optional
// exponent ("e" or "E", optional sign, digits). None for anything else:
// blanks anywhere, an empty text, "inf", "nan", hexadecimal, units, or a
// value beyond the range of a double. The reader of every length, count and
// setting that users type into drawing variables (cut plane, walls, niches,
// curtain grids).
std::optional<double> decimal(std::string_view text);
std::optional<double> decimal(const std::string& text);
std::optional<double> decimal(const char* text);
std::optional<double> decimal(const std::optional<std::string>& text);
// The whole trimmed text as a whole number that fits 64 bits.
std::optional<long long> integer(std::string_view text);
std::string upper(std::string_view ascii);
std::string lower(std::string_view ascii);

}  // namespace zorva::TextValues
