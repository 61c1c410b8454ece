#include "engine/Render/DimensionMeasure.h"

#include "engine/Geometry/GeometryServices.h"
#include "engine/Math/Hash.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Styles.h"
#include "engine/Render/StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorva {

bool DimLayout::isDefault() const {
    return TextCase::lower(fit) == "best" && !textCentered;
}

void hashAppend(Hasher& h, const DimLayout& v) {
    hashAppend(h, v.fit);
    hashAppend(h, v.textCentered);
}

namespace DimensionRenderer {

double modTurn(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r >= kTwoPi ? 0 : r;
}

int definitionCount(DimKind kind) {
    return kind == DimKind::angular || kind == DimKind::arcLength ? 4 : 3;
}

std::vector<Vec2> definitionPoints(const DimensionGeom& dimension) {
    return GeometryServices::definitionPoints(dimension);
}

Vec2 linearDirection(const DimensionGeom& dimension) {
    if (dimension.rotation) return {std::cos(*dimension.rotation), std::sin(*dimension.rotation)};
    const auto p = definitionPoints(dimension);
    if (p.size() < 2) return {1, 0};
    const Vec2 location = p.size() >= 3 ? p[2] : (p[0] + p[1]) / 2;
    const bool insideX = std::min(p[0].x, p[1].x) < location.x && location.x < std::max(p[0].x, p[1].x);
    const bool insideY = std::min(p[0].y, p[1].y) < location.y && location.y < std::max(p[0].y, p[1].y);
    if (insideX && !insideY) return {1, 0};
    if (insideY && !insideX) return {0, 1};
    return std::fabs(p[1].x - p[0].x) >= std::fabs(p[1].y - p[0].y) ? Vec2{1, 0} : Vec2{0, 1};
}

std::optional<Sector> angularSector(const DimensionGeom& dimension) {
    const auto p = definitionPoints(dimension);
    if (p.size() < 3) return std::nullopt;
    const double a1 = (p[1] - p[0]).angle(), a2 = (p[2] - p[0]).angle();
    const double h = modTurn(a2 - a1);
    Sector sector = h > kPi ? Sector{a2, kTwoPi - h} : Sector{a1, h};
    if (p.size() < 4) return sector;
    // The arc location picks between the two sectors the rays bound.
    const double location = modTurn((p[3] - p[0]).angle() - sector.start);
    if (location > sector.sweep + 1e-12) return Sector{modTurn(sector.start + sector.sweep), kTwoPi - sector.sweep};
    return sector;
}

double measurement(const DimensionGeom& dimension) {
    const auto p = definitionPoints(dimension);
    if (p.size() < 2) return 0;
    switch (dimension.kind) {
    case DimKind::linear: return std::fabs(linearDirection(dimension).dot(p[1] - p[0]));
    case DimKind::aligned:
    case DimKind::radius: return (p[1] - p[0]).length();
    case DimKind::diameter: return 2 * (p[1] - p[0]).length();
    case DimKind::angular: {
        const auto sector = angularSector(dimension);
        return sector ? sector->sweep : 0;
    }
    case DimKind::ordinate: {
        const Vec2 origin = p.size() >= 3 ? p[2] : Vec2::zero;
        // A leader running mostly horizontally labels the feature's y.
        if (std::fabs(p[1].x - p[0].x) > std::fabs(p[0].y - p[1].y)) return p[0].y - origin.y;
        return p[0].x - origin.x;
    }
    case DimKind::arcLength:
        if (p.size() < 3) return 0;
        return modTurn((p[2] - p[0]).angle() - (p[1] - p[0]).angle()) * (p[1] - p[0]).length();
    }
    return 0;
}

std::string number(double value, std::int64_t decimals) {
    const int d = static_cast<int>(std::clamp<std::int64_t>(decimals, 0, 8));
    const char format[] = {'%', '.', char('0' + d), 'f', '\0'};
    // 8 decimals of the largest double fit in 330 characters.
    char buffer[400];
    const int written = std::snprintf(buffer, sizeof buffer, format, value);
    std::string text(buffer, static_cast<std::size_t>(std::clamp(written, 0, int(sizeof buffer) - 1)));
    // "-0.00": the sign of a value too small to show is dropped.
    if (!text.empty() && text[0] == '-' && std::strtod(text.c_str(), nullptr) == 0) text.erase(0, 1);
    return text;
}

std::string formatted(const DimensionGeom& dimension, const DimStyle& style) {
    const double value = measurement(dimension);
    std::string core;
    switch (dimension.kind) {
    case DimKind::angular: core = number(value * 180 / kPi, style.decimals) + "\u00B0"; break;
    case DimKind::radius: core = "R" + number(value * style.linearScale, style.decimals); break;
    case DimKind::diameter: core = "\u00D8" + number(value * style.linearScale, style.decimals); break;
    case DimKind::arcLength: core = "\u2312" + number(value * style.linearScale, style.decimals); break;
    default: core = number(value * style.linearScale, style.decimals); break;
    }
    std::string text = style.prefix + core + style.suffix;
    if (!dimension.textOverride || dimension.textOverride->empty()) return text;
    std::string result;
    const std::string& override = *dimension.textOverride;
    std::size_t from = 0;
    for (auto at = override.find("<>"); at != std::string::npos; at = override.find("<>", from)) {
        result.append(override, from, at - from);
        result += text;
        from = at + 2;
    }
    result.append(override, from, std::string::npos);
    return result;
}

double textWidth(std::string_view text, double height) {
    double widest = 0;
    for (;;) {
        const auto cut = text.find('\n');
        widest = std::max(widest, StrokeFont::lineWidth(text.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return height * widest / StrokeFont::capHeight;
}

FitPlacement fitPlacement(std::string_view fit, double span, double textWidth, double arrow) {
    const double required = textWidth + 3 * arrow;  // two arrows of 1.5 arrow lengths each
    const std::string f = TextCase::lower(fit);
    const bool tight = required > span;
    if (f == "arrows") return tight ? FitPlacement{true, textWidth > span} : FitPlacement{};
    if (f == "text") return tight ? FitPlacement{2.5 * arrow > span, true} : FitPlacement{};
    if (f == "both") return tight ? FitPlacement{true, true} : FitPlacement{};
    return {2.5 * arrow > span, false};
}

}  // namespace DimensionRenderer
}  // namespace zorva
