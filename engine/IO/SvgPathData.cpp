// SVG path data and attribute values: the number tokenizer every SVG number
// list goes through, path data to polylines (Bézier curves as chords, arcs by
// the endpoint-to-centre conversion as bulges or chords), transform lists,
// paints, physical lengths and numbers. Nothing here fails: what cannot be
// read is skipped, and arcs whose numbers overflow draw a straight piece.

#include "engine/IO/SVGImporter.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace zorva::SVGImporter {

namespace {

bool svgDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool svgLetter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) != 0;
}

std::optional<double> wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return text.find_first_of("eE") != std::string_view::npos && v == 0 ? 0.0 : v;
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// Spaces and tabs (and the other Unicode space separators) off both ends.
std::string_view svgTrim(std::string_view s) {
    auto isSpace = [](std::string_view t, bool front) -> std::size_t {
        if (t.empty()) return 0;
        if (front ? (t.front() == ' ' || t.front() == '\t') : (t.back() == ' ' || t.back() == '\t')) return 1;
        for (std::string_view sep : {"\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
                                     "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"})
            if (front ? t.starts_with(sep) : t.ends_with(sep)) return sep.size();
        return 0;
    };
    while (std::size_t n = isSpace(s, true)) s.remove_prefix(n);
    while (std::size_t n = isSpace(s, false)) s.remove_suffix(n);
    return s;
}

Vec2 mapped(const Transform2D& t, Vec2 p) { return t.apply(p); }

struct PathReader {
    const Transform2D& t;
    int segments;
    bool similar, mirrors;
    std::vector<PolylineGeom> result;
    std::vector<PolyVertex> verts;
    bool closedSub = false;
    Vec2 current, start;

    void endSub() {
        if (verts.size() >= 2) {
            PolylineGeom poly;
            poly.vertices = verts;
            poly.closed = closedSub;
            if (!poly.closed) poly.vertices.back().bulge = 0;
            result.push_back(std::move(poly));
        }
        verts.clear();
        closedSub = false;
    }
    void add(Vec2 userPoint, double bulge) {
        if (verts.empty()) verts.push_back({mapped(t, current), 0});
        verts.back().bulge = bulge;
        verts.push_back({mapped(t, userPoint), 0});
    }
    void arc(double rx, double ry, double degrees, bool large, bool sweep, Vec2 p1) {
        const Vec2 p0 = current;
        if (std::fabs(p0.x - p1.x) <= 1e-12 && std::fabs(p0.y - p1.y) <= 1e-12) return;
        rx = std::fabs(rx), ry = std::fabs(ry);
        if (rx < 1e-12 || ry < 1e-12) return add(p1, 0);
        const double phi = degrees * std::numbers::pi / 180;
        const Vec2 half = ((p0 - p1) / 2).rotated(-phi);
        const double x1 = half.x, y1 = half.y;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double k = den > 0 ? std::sqrt(std::max(0.0, rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / den) : 0;
        if (large == sweep) k = -k;
        const Vec2 cp{k * rx * y1 / ry, -k * ry * x1 / rx};
        const Vec2 centre = cp.rotated(phi) + (p0 + p1) / 2;
        const Vec2 u{(x1 - cp.x) / rx, (y1 - cp.y) / ry}, v{(-x1 - cp.x) / rx, (-y1 - cp.y) / ry};
        const double theta1 = std::atan2(u.y, u.x);
        double delta = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        // Overflowing numbers give no finite sweep, centre or radii: a straight piece.
        if (!std::isfinite(delta) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) ||
            !std::isfinite(ry))
            return add(p1, 0);
        auto pointAt = [&](double theta) { return centre + Vec2{rx * std::cos(theta), ry * std::sin(theta)}.rotated(phi); };
        const bool round = rx <= 1 ? std::fabs(rx - ry) < 1e-9 : std::fabs(rx - ry) < 1e-9 * rx;
        if (similar && round) {
            const int n = std::fabs(delta) > 3.141906812855152 ? 2 : 1;
            double bulge = std::tan(delta / n / 4);
            if (mirrors) bulge = -bulge;
            for (int m = 1; m <= n; ++m) add(m == n ? p1 : pointAt(theta1 + m * delta / n), bulge);
            return;
        }
        // |Δθ| ≤ 2π, so the count stays small whatever `segments` allows.
        double wanted = std::trunc(std::fabs(delta) / (std::numbers::pi / 2) * segments * 0.5);
        const int n = wanted < 5 ? 4 : int(std::min(wanted, 1e6));
        for (int m = 1; m <= n; ++m) add(m == n ? p1 : pointAt(theta1 + m * delta / n), 0);
    }
};

int paramCount(char32_t command) {
    switch (command) {
        case 'M': case 'm': case 'L': case 'l': case 'T': case 't': return 2;
        case 'H': case 'h': case 'V': case 'v': return 1;
        case 'C': case 'c': return 6;
        case 'S': case 's': case 'Q': case 'q': return 4;
        case 'A': case 'a': return 7;
        default: return -1;  // Z, z and letters that are no command
    }
}

}  // namespace

// ---- tokens ----------------------------------------------------------------------

std::vector<PathToken> tokenize(std::string_view text, bool arcFlags) {
    const std::u32string chars = Utf8::codePoints(text);
    std::vector<PathToken> out;
    char32_t command = 0;
    std::size_t counter = 0;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c != 'e' && c != 'E' && svgLetter(c)) {
            out.push_back({PathToken::Kind::cmd, c, 0});
            command = c;
            counter = 0;
            ++i;
            continue;
        }
        if (arcFlags && (command == 'a' || command == 'A') && (counter % 7 == 3 || counter % 7 == 4) &&
            (c == '0' || c == '1')) {
            out.push_back({PathToken::Kind::num, 0, double(c - '0')});
            ++counter;
            ++i;
            continue;
        }
        if (c == '+' || c == '-' || c == '.' || svgDigit(c)) {
            std::string number(1, char(c));
            bool point = c == '.';
            std::size_t j = i + 1;
            while (j < chars.size()) {
                const char32_t d = chars[j];
                if (svgDigit(d)) {
                    number += char(d);
                } else if (d == '.' && !point) {
                    point = true;
                    number += '.';
                } else if (d == 'e' || d == 'E') {
                    std::size_t k = j + 1;
                    std::string exponent = "e";
                    if (k < chars.size() && (chars[k] == '+' || chars[k] == '-')) exponent += char(chars[k++]);
                    if (k >= chars.size() || !svgDigit(chars[k])) break;
                    while (k < chars.size() && svgDigit(chars[k])) exponent += char(chars[k++]);
                    number += exponent;
                    j = k;
                    break;
                } else {
                    break;
                }
                ++j;
            }
            i = j;
            if (auto v = wholeNumber(number)) {
                out.push_back({PathToken::Kind::num, 0, *v});
                ++counter;
            }
            continue;
        }
        ++i;
    }
    return out;
}

bool isSimilarity(const Transform2D& t) {
    const double l1 = std::hypot(t.a, t.b), l2 = std::hypot(t.c, t.d);
    const bool sameLength = l1 <= 1 ? std::fabs(l1 - l2) < 1e-9 : std::fabs(l1 - l2) < 1e-9 * l1;
    return sameLength && std::fabs(t.a * t.c + t.b * t.d) < 1e-9 * std::max(1.0, t.a * t.a + t.b * t.b);
}

// ---- path data ---------------------------------------------------------------------

std::vector<PolylineGeom> pathPolylines(std::string_view data, const Transform2D& t, int segments) {
    segments = std::max(segments, 1);
    PathReader r{t, segments, isSimilarity(t), t.a * t.d - t.b * t.c < 0, {}, {}, false, {0, 0}, {0, 0}};
    const auto tokens = tokenize(data, true);
    char32_t command = 'M';
    std::optional<Vec2> lastCubic, lastQuad;
    for (std::size_t i = 0; i < tokens.size();) {
        if (tokens[i].kind == PathToken::Kind::cmd) {
            command = tokens[i++].letter;
            if (command == 'Z' || command == 'z') {
                if (!r.verts.empty() && (std::fabs(r.current.x - r.start.x) > 1e-9 || std::fabs(r.current.y - r.start.y) > 1e-9))
                    r.add(r.start, 0);
                if (r.verts.size() >= 2 && r.verts.back().p.isClose(r.verts.front().p, 1e-9)) r.verts.pop_back();
                r.closedSub = true;
                r.endSub();
                r.current = r.start;
                r.verts.push_back({mapped(t, r.start), 0});
                lastCubic.reset(), lastQuad.reset();
            }
            continue;
        }
        const int count = paramCount(command);
        if (count < 0) {  // numbers after Z or a letter that is no command
            ++i;
            continue;
        }
        // A group cut short by a letter or the end draws nothing.
        std::size_t have = 0;
        while (have < std::size_t(count) && i + have < tokens.size() && tokens[i + have].kind == PathToken::Kind::num) ++have;
        if (have < std::size_t(count)) {
            i += have;
            lastCubic.reset(), lastQuad.reset();
            continue;
        }
        double n[7];
        for (int k = 0; k < count; ++k) n[k] = tokens[i + std::size_t(k)].value;
        i += std::size_t(count);
        const bool relative = command >= 'a' && command <= 'z';
        const Vec2 base = relative ? r.current : Vec2{0, 0};
        auto pt = [&](int k) { return base + Vec2{n[k], n[k + 1]}; };
        std::optional<Vec2> cubic, quad;
        switch (command) {
            case 'M':
            case 'm':
                r.endSub();
                r.current = r.start = pt(0);
                r.verts.push_back({mapped(t, r.current), 0});
                command = command == 'M' ? 'L' : 'l';
                break;
            case 'L': case 'l': r.add(pt(0), 0), r.current = pt(0); break;
            case 'H': case 'h': {
                const Vec2 end{relative ? r.current.x + n[0] : n[0], r.current.y};
                r.add(end, 0), r.current = end;
                break;
            }
            case 'V': case 'v': {
                const Vec2 end{r.current.x, relative ? r.current.y + n[0] : n[0]};
                r.add(end, 0), r.current = end;
                break;
            }
            case 'C': case 'c': case 'S': case 's': {
                const bool smooth = command == 'S' || command == 's';
                const Vec2 p0 = r.current;
                const Vec2 p1 = smooth ? (lastCubic ? p0 * 2 - *lastCubic : p0) : pt(0);
                const Vec2 p2 = smooth ? pt(0) : pt(2), p3 = smooth ? pt(2) : pt(4);
                for (int j = 1; j <= segments; ++j) {
                    const double s = double(j) / segments, u = 1 - s;
                    r.add(p0 * (u * u * u) + p1 * (3 * u * u * s) + p2 * (3 * u * s * s) + p3 * (s * s * s), 0);
                }
                r.current = p3;
                cubic = p2;
                break;
            }
            case 'Q': case 'q': case 'T': case 't': {
                const bool smooth = command == 'T' || command == 't';
                const Vec2 p0 = r.current;
                const Vec2 p1 = smooth ? (lastQuad ? p0 * 2 - *lastQuad : p0) : pt(0);
                const Vec2 p2 = smooth ? pt(0) : pt(2);
                for (int j = 1; j <= segments; ++j) {
                    const double s = double(j) / segments, u = 1 - s;
                    r.add(p0 * (u * u) + p1 * (2 * u * s) + p2 * (s * s), 0);
                }
                r.current = p2;
                quad = p1;
                break;
            }
            case 'A': case 'a': {
                const Vec2 end = pt(5);
                r.arc(n[0], n[1], n[2], n[3] != 0, n[4] != 0, end);
                r.current = end;
                break;
            }
            default: break;
        }
        lastCubic = cubic;
        lastQuad = quad;
    }
    r.endSub();
    return r.result;
}

// ---- attribute values ------------------------------------------------------------------

Transform2D parseTransform(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', ' ');
    Transform2D total;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = s.find('(', at);
        if (open == std::string::npos) break;
        const std::size_t close = s.find(')', open);
        if (close == std::string::npos) break;
        const std::string name = TextCase::lower(svgTrim(std::string_view(s).substr(at, open - at)));
        std::vector<double> v;
        const std::string_view inside = std::string_view(s).substr(open + 1, close - open - 1);
        for (std::size_t p = 0; p < inside.size();) {
            const std::size_t end = std::min(inside.find_first_of(" \t\n", p), inside.size());
            if (auto x = wholeNumber(inside.substr(p, end - p))) v.push_back(*x);
            p = end + 1;
        }
        Transform2D f;
        const double rad = std::numbers::pi / 180;
        if (name == "matrix" && v.size() == 6) f = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate" && !v.empty()) f = {1, 0, 0, 1, v[0], v.size() > 1 ? v[1] : 0};
        else if (name == "scale" && !v.empty()) f = Transform2D::scale(v[0], v.size() > 1 ? v[1] : v[0], {0, 0});
        else if (name == "rotate" && !v.empty()) f = Transform2D::rotation(v[0] * rad, v.size() >= 3 ? Vec2{v[1], v[2]} : Vec2{0, 0});
        else if (name == "skewx" && !v.empty()) f = {1, 0, std::tan(v[0] * rad), 1, 0, 0};
        else if (name == "skewy" && !v.empty()) f = {1, std::tan(v[0] * rad), 0, 1, 0, 0};
        total = total * f;
        at = close + 1;
    }
    return total;
}

std::optional<ColorRef> parseColor(const std::optional<std::string>& paint) {
    static const std::map<std::string, std::array<std::uint8_t, 3>, std::less<>> namedColors = {
        {"black", {0, 0, 0}},         {"white", {255, 255, 255}},   {"red", {255, 0, 0}},
        {"lime", {0, 255, 0}},        {"green", {0, 128, 0}},       {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}},    {"cyan", {0, 255, 255}},      {"aqua", {0, 255, 255}},
        {"magenta", {255, 0, 255}},   {"fuchsia", {255, 0, 255}},   {"gray", {128, 128, 128}},
        {"grey", {128, 128, 128}},    {"silver", {192, 192, 192}},  {"maroon", {128, 0, 0}},
        {"olive", {128, 128, 0}},     {"navy", {0, 0, 128}},        {"purple", {128, 0, 128}},
        {"teal", {0, 128, 128}},      {"orange", {255, 165, 0}},    {"brown", {165, 42, 42}},
        {"pink", {255, 192, 203}},    {"darkgray", {169, 169, 169}}, {"darkgrey", {169, 169, 169}},
        {"lightgray", {211, 211, 211}}, {"lightgrey", {211, 211, 211}},
    };
    if (!paint) return std::nullopt;
    const std::string s = TextCase::lower(svgTrim(*paint));
    if (s.empty() || s == "none" || s == "transparent" || s.starts_with("url(")) return std::nullopt;
    if (s.front() == '#') {
        std::string hex = s.substr(1);
        if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() < 6) return std::nullopt;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(hex.data(), hex.data() + 6, value, 16);
        if (ec != std::errc() || end != hex.data() + 6) return std::nullopt;
        return ColorRef::rgb(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
    }
    if (s.starts_with("rgb")) {
        const std::size_t open = s.find('(');
        if (open == std::string::npos) return std::nullopt;
        const std::string_view inside = std::string_view(s).substr(open + 1, s.find(')', open) - open - 1);
        std::vector<std::string_view> pieces;
        for (std::size_t p = 0; p <= inside.size();) {
            const std::size_t comma = std::min(inside.find(',', p), inside.size());
            if (comma > p) pieces.push_back(svgTrim(inside.substr(p, comma - p)));
            p = comma + 1;
        }
        std::erase_if(pieces, [](std::string_view piece) { return piece.empty(); });
        if (pieces.size() < 3) return std::nullopt;
        std::uint8_t c[3];
        for (int k = 0; k < 3; ++k) {
            const std::string_view piece = pieces[std::size_t(k)];
            if (piece.ends_with('%')) {
                const double v = std::clamp(wholeNumber(svgTrim(piece.substr(0, piece.size() - 1))).value_or(0) * 2.55, 0.0, 255.0);
                c[k] = std::uint8_t(std::floor(v + 0.5));
            } else {
                double v = wholeNumber(piece).value_or(0);
                c[k] = std::uint8_t(std::trunc(std::isnan(v) ? 0 : std::clamp(v, 0.0, 255.0)));
            }
        }
        return ColorRef::rgb(c[0], c[1], c[2]);
    }
    if (auto it = namedColors.find(s); it != namedColors.end())
        return ColorRef::rgb(it->second[0], it->second[1], it->second[2]);
    return std::nullopt;
}

std::optional<double> physicalLength(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string s = TextCase::lower(svgTrim(*text));
    if (s.empty()) return std::nullopt;
    static const std::pair<std::string_view, double> kUnits[] = {
        {"mm", 1}, {"cm", 10}, {"in", 25.4}, {"pt", 25.4 / 72}, {"pc", 25.4 / 6}, {"m", 1000}};
    for (const auto& [unit, factor] : kUnits)
        if (s.ends_with(unit))
            if (auto v = wholeNumber(svgTrim(std::string_view(s).substr(0, s.size() - unit.size())))) return *v * factor;
    return std::nullopt;
}

std::optional<double> number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string s = TextCase::lower(svgTrim(*text));
    if (s.empty()) return std::nullopt;
    std::string_view rest = s;
    for (std::string_view suffix : {"px", "mm", "cm", "in", "pt", "pc", "em", "%"})
        if (rest.ends_with(suffix)) {
            rest.remove_suffix(suffix.size());
            break;
        }
    return wholeNumber(svgTrim(rest));
}

std::vector<double> numbers(const std::optional<std::string>& text) {
    std::vector<double> out;
    if (!text) return out;
    for (const PathToken& token : tokenize(*text, false))
        if (token.kind == PathToken::Kind::num) out.push_back(token.value);
    return out;
}

}  // namespace zorva::SVGImporter
