#include "engine/Drafting/DimExtras.h"

#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DimensionMeasure.h"

#include <cmath>
#include <vector>

namespace zorva::DimExtras {

namespace {

// Every field between separators, empty ones kept.
std::vector<std::string_view> dimExtrasFields(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t cut = text.find(separator, start);
        out.push_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos) return out;
        start = cut + 1;
    }
}

const std::string* dimExtrasProp(const std::map<std::string, std::string>& props, std::string_view key) {
    const auto it = props.find(std::string(key));
    return it == props.end() ? nullptr : &it->second;
}

std::string applyTolerance(std::string text, std::string_view spec, double value, const DimStyle& style) {
    std::vector<std::string_view> parts;
    if (const auto cut = spec.find(':'); cut == std::string_view::npos) parts = {spec};
    else parts = {spec.substr(0, cut), spec.substr(cut + 1)};
    std::erase_if(parts, [](std::string_view p) { return p.empty(); });
    if (parts.empty()) return text;
    const std::string kind = TextValues::lower(parts[0]);
    std::vector<double> numbers;
    if (parts.size() > 1)
        for (std::string_view piece : dimExtrasFields(parts[1], ','))
            if (const auto n = TextValues::number(trimBlanks(piece))) numbers.push_back(std::fabs(*n));
    const double up = numbers.empty() ? 0 : numbers[0];
    const double down = numbers.size() > 1 ? numbers[1] : up;
    const std::int64_t d = style.decimals;
    using DimensionRenderer::number;
    if (kind == "sym" || kind == "symmetric") {
        if (!numbers.empty()) text += "\u00B1" + number(up, d + 1);
    } else if (kind == "dev" || kind == "deviation") {
        text += " +" + number(up, d + 1) + "/-" + number(down, d + 1);
    } else if (kind == "limits" || kind == "lim") {
        text = style.prefix + number(value + up, d) + "\n" + number(value - down, d) + style.suffix;
    }
    return text;
}

std::string alternateText(std::string_view spec, const DimensionGeom& dim, const DimStyle& style) {
    const auto f = dimExtrasFields(spec, ',');
    double factor = 1 / 25.4;
    if (f.size() > 0)
        if (const auto n = TextValues::number(trimBlanks(f[0]))) factor = *n;
    std::int64_t decimals = 2;
    if (f.size() > 1)
        if (const auto n = TextValues::integer(trimBlanks(f[1]))) decimals = *n;
    const std::string suffix = f.size() > 2 ? std::string(f[2]) : "";
    const std::string prefix = f.size() > 3 ? std::string(f[3]) : "";
    std::string figure = DimensionRenderer::number(DimensionRenderer::measurement(dim) * style.linearScale * factor, decimals);
    if (dim.kind == DimKind::radius) figure = "R" + figure;
    else if (dim.kind == DimKind::diameter) figure = "\u00D8" + figure;
    return " [" + prefix + figure + suffix + "]";
}

}  // namespace

bool has(const std::map<std::string, std::string>& props) {
    return props.count(std::string(toleranceProp)) || props.count(std::string(alternateProp)) ||
           props.count(std::string(inspectProp));
}

bool has(const Entity& entity) { return has(entity.props); }

std::string text(const DimensionGeom& dimension, const DimStyle& style, const std::map<std::string, std::string>& props) {
    const double m = DimensionRenderer::measurement(dimension);
    const double value = dimension.kind == DimKind::angular ? m * 180 / 3.141592653589793 : m * style.linearScale;
    std::string out = DimensionRenderer::formatted(dimension, style);
    if (const auto* tol = dimExtrasProp(props, toleranceProp)) out = applyTolerance(std::move(out), *tol, value, style);
    if (const auto* alt = dimExtrasProp(props, alternateProp); alt && dimension.kind != DimKind::angular)
        out += alternateText(*alt, dimension, style);
    if (const auto* inspect = dimExtrasProp(props, inspectProp)) {
        const auto f = dimExtrasFields(*inspect, ';');
        std::string joined;
        for (std::string_view piece : {f.size() > 1 ? f[1] : std::string_view{}, std::string_view(out),
                                       f.size() > 2 ? f[2] : std::string_view{}}) {
            if (piece.empty()) continue;
            if (!joined.empty()) joined += " | ";
            joined += piece;
        }
        out = joined;
    }
    return out;
}

std::optional<std::string> frame(const std::map<std::string, std::string>& props) {
    if (const auto* inspect = dimExtrasProp(props, inspectProp)) {
        const std::string shape = TextValues::lower(inspect->substr(0, inspect->find(';')));
        if (shape == "none") return std::nullopt;
        if (shape == "angular") return "angular";
        return "round";
    }
    if (const auto* tol = dimExtrasProp(props, toleranceProp); tol && TextValues::lower(*tol).starts_with("basic"))
        return "box";
    return std::nullopt;
}

}  // namespace zorva::DimExtras
