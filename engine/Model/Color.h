#pragma once
// Colours. `ColorRef` is what an entity or a hatch fill carries: a palette
// index, a true colour, or a marker deferring to the layer or the block.
// `RGBA` is a resolved colour of four channels from 0 to 1 (a convention of
// the callers; nothing clamps). `aciColor` turns a palette index into an RGBA.

#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zorva {

struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;  // opacity; 1 is opaque

    constexpr RGBA() = default;
    constexpr RGBA(double r_, double g_, double b_, double a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Never fails: "#" runs are stripped from both ends, the rest is read as a
    // 32-bit hexadecimal number whose low 24 bits give red, green and blue;
    // unreadable or empty text gives white. Alpha is always 1.
    static RGBA fromHex(std::string_view text);

    // "#RRGGBB", each channel times 255 truncated; alpha is not written.
    // Channels outside 0 to 1 print as 00 or FF, NaN as 00.
    std::string hex() const;

    static const RGBA white;
    static const RGBA black;
    static const RGBA accent;  // the amber of highlights

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

inline constexpr RGBA RGBA::white{1, 1, 1, 1};
inline constexpr RGBA RGBA::black{0, 0, 0, 1};
inline constexpr RGBA RGBA::accent{0.961, 0.773, 0.094, 1};

struct ColorRef {
    enum class Kind { aci, rgb, byLayer, byBlock };

    // A palette index. Any integer is held; the palette defines 1 to 255, and
    // 0 and 256 are drawn like byBlock and byLayer.
    struct Aci {
        int index = 7;
        friend bool operator==(const Aci&, const Aci&) = default;
    };
    struct Rgb {
        std::uint8_t r = 0;
        std::uint8_t g = 0;
        std::uint8_t b = 0;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };
    struct ByLayer {
        friend bool operator==(const ByLayer&, const ByLayer&) = default;
    };
    struct ByBlock {
        friend bool operator==(const ByBlock&, const ByBlock&) = default;
    };

    // Alternatives in case order, so value.index() is the case index.
    std::variant<Aci, Rgb, ByLayer, ByBlock> value = ByLayer{};

    static ColorRef aci(int index) { return {Aci{index}}; }
    static ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Rgb{r, g, b}}; }
    static ColorRef byLayer() { return {ByLayer{}}; }
    static ColorRef byBlock() { return {ByBlock{}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool isByLayer() const { return kind() == Kind::byLayer; }
    bool isByBlock() const { return kind() == Kind::byBlock; }
    // The payload of an aci or rgb reference, null for the other cases.
    const Aci* asAci() const { return std::get_if<Aci>(&value); }
    const Rgb* asRgb() const { return std::get_if<Rgb>(&value); }

    // What a user types at a colour prompt: "ByLayer", "ByBlock", a colour
    // name ("red" ... "grey"), an index 0 to 256, "#RRGGBB" or "r,g,b".
    // Nothing when the text is none of these.
    static std::optional<ColorRef> parse(std::string_view text);

    // "7", "#FF8000", "ByLayer", "ByBlock"; parse reads it back (apart from
    // indices outside 0 to 256).
    std::string text() const;

    friend bool operator==(const ColorRef&, const ColorRef&) = default;
};

// The colour of a palette index: 1 to 9 a fixed table, 10 to 249 a hue wheel
// of 24 hues with saturation and value steps, 250 to 255 a grey ramp; every
// other index gives white. Alpha is 1.
RGBA aciColor(int index);

// Hue (a fraction of a full turn: 0 red, 1/3 green, 2/3 blue), saturation and
// value to an opaque colour. Hues outside 0 to 1 wrap; a non-finite hue is red.
RGBA hsv(double hue, double saturation, double value);

void hashAppend(Hasher& h, const RGBA& v);
void hashAppend(Hasher& h, const ColorRef::Aci& v);
void hashAppend(Hasher& h, const ColorRef::Rgb& v);
void hashAppend(Hasher& h, const ColorRef::ByLayer& v);
void hashAppend(Hasher& h, const ColorRef::ByBlock& v);
void hashAppend(Hasher& h, const ColorRef& v);

// An RGBA is an object {"r", "g", "b", "a"}, all four required.
boost::json::value toJson(const RGBA& v);
void fromJson(const boost::json::value& j, RGBA& v);

// A ColorRef is its text as one JSON string. A string that does not parse
// reads as byLayer; a value that is not a string is a type mismatch.
boost::json::value toJson(const ColorRef& v);
void fromJson(const boost::json::value& j, ColorRef& v);

}  // namespace zorva
