#include "engine/Model/Color.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace zorva {

namespace {

// Length in bytes of the horizontal white space code point (UTF-8) that `text`
// starts with at `at`, or 0. These are the blanks a user may type around a
// colour: tab, space, no-break space and the typographic spaces; line breaks
// are not among them.
std::size_t horizontalSpaceAt(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    std::size_t left = text.size() - at;
    if (left >= 1 && (byte(0) == 0x20 || byte(0) == 0x09)) return 1;
    if (left >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0) return 2;  // U+00A0
    if (left >= 3) {
        unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2);
        if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;                // U+1680
        if (b0 == 0xE2 && b1 == 0x80 && b2 >= 0x80 && b2 <= 0x8A) return 3;  // U+2000..U+200A
        if (b0 == 0xE2 && b1 == 0x80 && b2 == 0xAF) return 3;                // U+202F
        if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;                // U+205F
        if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;                // U+3000
    }
    return 0;
}

std::string_view trimHorizontalSpace(std::string_view text) {
    while (!text.empty()) {
        std::size_t n = horizontalSpaceAt(text, 0);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    // Every such code point is at most three bytes; test each possible start.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            if (horizontalSpaceAt(text, text.size() - n) == n) {
                text.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

// A whole decimal integer: optional sign, at least one ASCII digit, nothing
// else, within the 64-bit signed range.
std::optional<std::int64_t> readDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a negative number so that the 64-bit minimum fits.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == kMin) return std::nullopt;
        value = -value;
    }
    return value;
}

// A whole unsigned 32-bit hexadecimal number: an optional "+", then at least
// one hexadecimal digit; leading zeros do not count toward the range.
std::optional<std::uint32_t> readHex32(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint8_t byteOf(std::uint32_t value, int shift) { return static_cast<std::uint8_t>((value >> shift) & 0xFF); }

std::string hexTriplet(unsigned r, unsigned g, unsigned b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", r & 0xFF, g & 0xFF, b & 0xFF);
    return buffer;
}

// Channel times 255, truncated; clamped so that any double prints as two digits.
unsigned channelByte(double channel) {
    double scaled = channel * 255;
    if (!(scaled > 0)) return 0;  // also NaN
    if (scaled >= 255) return 255;
    return static_cast<unsigned>(scaled);
}

struct NamedColor {
    std::string_view name;
    int index;
};

constexpr std::array<NamedColor, 10> kColorNames = {{
    {"red", 1}, {"yellow", 2}, {"green", 3}, {"cyan", 4}, {"blue", 5},
    {"magenta", 6}, {"white", 7}, {"black", 7}, {"gray", 8}, {"grey", 8},
}};

constexpr std::array<RGBA, 9> kFixedPalette = {{
    {1, 0, 0, 1},          // 1 red
    {1, 1, 0, 1},          // 2 yellow
    {0, 1, 0, 1},          // 3 green
    {0, 1, 1, 1},          // 4 cyan
    {0, 0, 1, 1},          // 5 blue
    {1, 0, 1, 1},          // 6 magenta
    {1, 1, 1, 1},          // 7 white
    {0.5, 0.5, 0.5, 1},    // 8 grey
    {0.75, 0.75, 0.75, 1}, // 9 light grey
}};

}  // namespace

// ---- RGBA ------------------------------------------------------------------

RGBA RGBA::fromHex(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    std::uint32_t value = readHex32(text).value_or(0xFFFFFF);
    return {byteOf(value, 16) / 255.0, byteOf(value, 8) / 255.0, byteOf(value, 0) / 255.0, 1};
}

std::string RGBA::hex() const { return hexTriplet(channelByte(r), channelByte(g), channelByte(b)); }

// ---- ColorRef --------------------------------------------------------------

std::optional<ColorRef> ColorRef::parse(std::string_view input) {
    std::string_view trimmed = trimHorizontalSpace(input);
    std::string lower = TextCase::lower(trimmed);

    if (lower == "bylayer") return byLayer();
    if (lower == "byblock") return byBlock();
    for (const auto& named : kColorNames)
        if (lower == named.name) return aci(named.index);

    if (auto n = readDecimal(trimmed); n && *n >= 0 && *n <= 256) return aci(static_cast<int>(*n));

    if (trimmed.size() == 7 && trimmed[0] == '#') {
        if (auto v = readHex32(trimmed.substr(1))) return rgb(byteOf(*v, 16), byteOf(*v, 8), byteOf(*v, 0));
    }

    // "r,g,b": empty pieces and pieces that are not integers are skipped.
    std::vector<std::int64_t> numbers;
    std::size_t from = 0;
    while (from <= trimmed.size()) {
        std::size_t comma = trimmed.find(',', from);
        std::size_t to = comma == std::string_view::npos ? trimmed.size() : comma;
        if (to > from) {
            if (auto n = readDecimal(trimHorizontalSpace(trimmed.substr(from, to - from)))) numbers.push_back(*n);
        }
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    for (auto n : numbers)
        if (n < 0 || n > 255) return std::nullopt;
    return rgb(static_cast<std::uint8_t>(numbers[0]), static_cast<std::uint8_t>(numbers[1]),
               static_cast<std::uint8_t>(numbers[2]));
}

std::string ColorRef::text() const {
    switch (kind()) {
        case Kind::aci: return std::to_string(std::get<Aci>(value).index);
        case Kind::rgb: {
            const auto& c = std::get<Rgb>(value);
            return hexTriplet(c.r, c.g, c.b);
        }
        case Kind::byLayer: return "ByLayer";
        case Kind::byBlock: return "ByBlock";
    }
    return "ByLayer";
}

// ---- palette ---------------------------------------------------------------

RGBA hsv(double hue, double saturation, double value) {
    if (!std::isfinite(hue)) hue = 0;
    double h6 = hue * 6;
    // Wrap into [0, 6]; for hues in [0, 1] this leaves h6 unchanged.
    double wrapped = h6 - 6 * std::floor(h6 / 6);
    if (!(wrapped >= 0 && wrapped <= 6)) wrapped = 0;  // hue * 6 overflowed to infinity
    int n = static_cast<int>(wrapped);
    double f = wrapped - n;
    double s = saturation, v = value;
    double p = v * (1 - s);
    double q = v * (1 - s * f);
    double t = v * (1 - s * (1 - f));
    switch (n % 6) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

RGBA aciColor(int index) {
    if (index >= 1 && index <= 9) return kFixedPalette[static_cast<std::size_t>(index - 1)];
    if (index >= 10 && index <= 249) {
        // 24 hues 15 degrees apart, each with ten shades: value falls in
        // pairs, and the odd index of each pair is the half-saturated one.
        static constexpr double kValues[10] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
        int k = index - 10;
        double hue = static_cast<double>(k / 10) / 24;
        double saturation = index % 2 == 0 ? 1.0 : 0.5;
        return hsv(hue, saturation, kValues[k % 10]);
    }
    if (index >= 250 && index <= 255) {
        double grey = 0.2 + 0.16 * (index - 250);
        return {grey, grey, grey, 1};
    }
    return RGBA::white;
}

// ---- hashing and JSON --------------------------------------------------------

void hashAppend(Hasher& h, const RGBA& v) {
    hashAppend(h, v.r);
    hashAppend(h, v.g);
    hashAppend(h, v.b);
    hashAppend(h, v.a);
}
void hashAppend(Hasher& h, const ColorRef::Aci& v) { hashAppend(h, v.index); }
void hashAppend(Hasher& h, const ColorRef::Rgb& v) {
    hashAppend(h, v.r);
    hashAppend(h, v.g);
    hashAppend(h, v.b);
}
void hashAppend(Hasher&, const ColorRef::ByLayer&) {}
void hashAppend(Hasher&, const ColorRef::ByBlock&) {}
void hashAppend(Hasher& h, const ColorRef& v) { hashAppend(h, v.value); }

boost::json::value toJson(const RGBA& v) {
    return Json::ObjectWriter().set("r", v.r).set("g", v.g).set("b", v.b).set("a", v.a).take();
}

void fromJson(const boost::json::value& j, RGBA& v) {
    Json::ObjectReader r(j);
    r.required("r", v.r);
    r.required("g", v.g);
    r.required("b", v.b);
    r.required("a", v.a);
}

boost::json::value toJson(const ColorRef& v) { return toJson(v.text()); }

void fromJson(const boost::json::value& j, ColorRef& v) {
    if (!j.is_string()) throwTypeMismatch(j, "a colour string");
    const auto& s = j.get_string();
    v = ColorRef::parse(std::string_view(s.data(), s.size())).value_or(ColorRef::byLayer());
}

}  // namespace zorva
