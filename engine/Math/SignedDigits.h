#pragma once
// A whole number typed as an optional "+" or "-" and ASCII digits, nothing
// else (no blanks, no exponent), that fits 64 bits: how level ids are typed.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zorva::TextScan {

inline std::optional<std::int64_t> signedDigits(std::string_view text) {
    const std::size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const int digit = text[i] - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return text[0] == '-' ? -value : value;
}

}  // namespace zorva::TextScan
