#pragma once
// Standard Base64 (RFC 4648 §4, with "=" padding).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::Base64 {

std::string encode(std::span<const std::uint8_t> bytes);

// Strict: absent unless the text is whole groups of four alphabet characters,
// with "=" only as the padding of the last group. White space is refused too.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace zorva::Base64
