#include "engine/Render/VisibilityGraphics.h"

#include "engine/Math/TextValues.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

#include <boost/json.hpp>

#include <cctype>
#include <string>

namespace zorva {

namespace VisibilityGraphics {

namespace {

std::string_view trimOverrideItem(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<RGBA> overrideColor(std::string_view text) {
    const auto color = ColorRef::parse(trimOverrideItem(text));
    if (!color) return std::nullopt;
    if (const auto* rgb = std::get_if<ColorRef::Rgb>(&color->value)) return RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1);
    if (const auto* aci = std::get_if<ColorRef::Aci>(&color->value)) return aciColor(aci->index);
    return std::nullopt;  // ByLayer and ByBlock name no colour
}

}  // namespace

std::optional<GraphicOverride> parseOverride(std::string_view text) {
    GraphicOverride out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string item = TextCase::lower(trimOverrideItem(text.substr(start, end - start)));
        start = end + 1;
        if (item.empty()) continue;
        if (item == "hide" || item == "hidden") {
            out.hidden = true;
        } else if (item == "show") {
            out.hidden = false;
        } else if (item == "halftone") {
            out.halftone = true;
        } else if (item.starts_with("color:") || item.starts_with("colour:")) {
            const auto color = overrideColor(std::string_view(item).substr(item.find(':') + 1));
            if (!color) return std::nullopt;
            out.color = color;
        } else if (item.starts_with("lw:") || item.starts_with("lineweight:")) {
            const auto weight = TextValues::number(trimOverrideItem(std::string_view(item).substr(item.find(':') + 1)));
            if (!weight || !(*weight >= 0)) return std::nullopt;
            out.lineweight = weight;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace VisibilityGraphics
}  // namespace zorva
