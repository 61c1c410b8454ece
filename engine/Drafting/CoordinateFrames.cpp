#include "engine/Drafting/CoordinateFrames.h"

#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <numbers>
#include <string_view>
#include <vector>

namespace zorva {

namespace {

// A number that is the whole text and nothing else.
std::optional<double> parsable(std::string_view s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string_view trimmed(std::string_view s, std::string_view blanks) {
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Comma-separated numbers, empty and unreadable pieces dropped.
std::vector<double> numbers(std::string_view text, std::string_view blanks) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view piece = trimmed(text.substr(start, comma - start), blanks);
        if (!piece.empty())
            if (auto v = parsable(piece)) out.push_back(*v);
        start = comma + 1;
    }
    return out;
}

Vec2 pointVariable(const ZorvaDocument& doc, std::string_view name, std::string_view blanks) {
    auto text = doc.variable(name);
    if (!text) return {};
    auto v = numbers(*text, blanks);
    return v.size() >= 2 ? Vec2{v[0], v[1]} : Vec2{};
}

double numberVariable(const ZorvaDocument& doc, std::string_view name) {
    auto text = doc.variable(name);
    return text ? parsable(*text).value_or(0) : 0;
}

}  // namespace

UCSFrame UCSFrame::current(const ZorvaDocument& doc) {
    return {pointVariable(doc, "UCSORG", " \t"), numberVariable(doc, "UCSANG") * std::numbers::pi / 180};
}

SharedCoordinates SharedCoordinates::current(const ZorvaDocument& doc) {
    return {
        .basePoint = pointVariable(doc, "PBPOINT", " \t\n\r\v\f"),
        .easting = numberVariable(doc, "EASTING0"),
        .northing = numberVariable(doc, "NORTHING0"),
        .northAngle = doc.info.northAngle,
        .elevation = numberVariable(doc, "PBELEVATION"),
    };
}

}  // namespace zorva
