#include "engine/Drafting/Transparency.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

namespace zorva::Transparency {

std::optional<std::string> parse(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    const std::string lower = TextCase::lower(trimmed);
    if (lower == "bylayer") return "ByLayer";
    if (lower == "byblock") return "ByBlock";
    const auto value = InputParser::readDecimal(trimmed);
    if (!value || !(*value >= 0 && *value <= 90)) return std::nullopt;
    return fmt(*value, 4);
}

}  // namespace zorva::Transparency
