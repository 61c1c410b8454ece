#pragma once
// Colour books: named sets of named true colours, referred to as
// "Book$Colour". The three books are built in and read-only.

#include "engine/Model/Color.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::ColorBooks {

struct Entry {
    std::string name;
    std::uint8_t r = 0, g = 0, b = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// The entity prop under which a book colour is recorded on an object.
inline constexpr std::string_view prop = "colorBook";

// Book name to its entries; built once, on first use, and never changed.
const std::map<std::string, std::vector<Entry>>& books();
// The book names in ascending order.
std::vector<std::string> names();
// "Book$Colour" (split at the first "$", both parts trimmed, matched without
// regard to case) to the book's stored name and the entry; none otherwise.
std::optional<std::pair<std::string, Entry>> lookup(std::string_view reference);
// The entry as a true-colour reference.
ColorRef color(const Entry& entry);

}  // namespace zorva::ColorBooks
