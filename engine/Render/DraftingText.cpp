// The drafting path's public helpers: entity colours and line-type scales,
// text fonts, plain text items and line wrapping, and previews.

#include "engine/Render/Drafter.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"

#include <cmath>

namespace zorva::DrawListBuilder {

namespace {

// Average advance of a character in text heights, the estimate text boxes use.
constexpr double kCharWidth = 0.62;

std::size_t characters(std::string_view text) {
    // UTF-8: count the bytes that start a character.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

RGBA color(const Entity& entity, const Layer* layer, const Inherit& inherit) {
    switch (entity.color.kind()) {
    case ColorRef::Kind::rgb: {
        const auto& c = *entity.color.asRgb();
        return RGBA(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1);
    }
    case ColorRef::Kind::byLayer: return layer ? layer->color : RGBA::white;
    case ColorRef::Kind::byBlock: return inherit.color.value_or(RGBA::white);
    case ColorRef::Kind::aci: {
        const int index = entity.color.asAci()->index;
        if (index == 256) return layer ? layer->color : RGBA::white;
        if (index == 0) return inherit.color.value_or(RGBA::white);
        return aciColor(index);
    }
    }
    return RGBA::white;
}

double ltScale(const ZorvaDocument& doc, const Entity& entity, const DrawOptions&) {
    const auto global = TextValues::number(doc.variable("LTSCALE"));
    std::optional<double> own;
    if (auto it = entity.props.find("ltscale"); it != entity.props.end()) own = TextValues::number(it->second);
    const bool g = global && *global > 0, o = own && *own > 0;
    if (g && o) return *global * *own;
    if (g) return *global;
    if (o) return *own;
    return 1;
}

TextFont textFont(std::string_view style, const ZorvaDocument& doc) {
    const TextStyle* found = nullptr;
    for (const auto& s : doc.textStyles)
        if (TextCase::equalIgnoringCase(s.name, style)) {
            found = &s;
            break;
        }
    if (!found && !doc.textStyles.empty()) found = &doc.textStyles.front();
    if (!found) return {"Helvetica", 0, 1};
    return {found->font.empty() ? "Helvetica" : found->font, found->height, found->effectiveWidthFactor()};
}

std::vector<std::string> wrapLines(std::string_view text, double height, double width, double widthFactor) {
    std::vector<std::string> out;
    const double advance = kCharWidth * height * (widthFactor > 0 ? widthFactor : 1);
    const bool wrap = width > 0 && advance > 0 && std::isfinite(width);
    while (true) {
        const auto cut = text.find('\n');
        std::string_view paragraph = text.substr(0, cut);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (!wrap) {
            out.emplace_back(paragraph);
        } else {
            std::string line;
            std::size_t start = 0;
            bool any = false;
            while (start <= paragraph.size()) {
                const auto space = paragraph.find(' ', start);
                const std::string_view word = paragraph.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
                const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (!line.empty() && double(characters(candidate)) * advance > width) {
                    out.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
                any = true;
                if (space == std::string_view::npos) break;
                start = space + 1;
            }
            if (any) out.push_back(line);
        }
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return out;
}

std::vector<DrawItem> textItems(const TextGeom& text, const ZorvaDocument& doc, RGBA color) {
    const TextFont font = textFont(text.style, doc);
    const double h = text.height > 0 ? text.height : (font.height > 0 ? font.height : 2.5);
    const auto lines = wrapLines(text.content, h, text.width, font.widthFactor);
    if (lines.empty()) return {};
    // The first baseline below the insertion point, as the SVG writer places a
    // block of lines; each line then becomes one baseline-aligned item.
    const double block = double(lines.size() - 1) * 1.5 * h;
    double first = 0;
    switch (text.valign) {
    case VAlign::baseline: first = 0; break;
    case VAlign::bottom: first = -(0.2 * h + block); break;
    case VAlign::middle: first = h - 0.5 * (block + h); break;
    case VAlign::top: first = h; break;
    }
    const Vec2 down = Vec2::polar(1, text.rotation - kPi / 2);
    std::vector<DrawItem> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TextGeom line = text;
        line.content = lines[i];
        line.height = h;
        line.width = 0;
        line.valign = VAlign::baseline;
        line.position = text.position + down * (first + double(i) * 1.5 * h);
        out.push_back(DrawItem::text(std::move(line), font.font, color));
    }
    return out;
}

std::vector<DrawItem> items(const Entity& entity, const ZorvaDocument& doc, const DrawOptions& options,
                            const Inherit& inherit) {
    DrawListDetail::Drafter drafter(doc, options);
    return drafter.items(entity, inherit);
}

std::vector<DrawItem> items(const Entity& entity, const ZorvaDocument& doc, const DrawOptions& options) {
    return items(entity, doc, options, Inherit{});
}

std::vector<DrawItem> previewItems(const std::vector<Geometry>& geometries, const ZorvaDocument& doc, RGBA color) {
    std::vector<DrawItem> out;
    const StrokeStyle pen{color, 0, {}};
    for (const Geometry& g : geometries) {
        if (const auto* text = g.as<TextGeom>()) {
            auto items = textItems(*text, doc, color);
            out.insert(out.end(), items.begin(), items.end());
            continue;
        }
        for (auto& run : GeometryOps::tessellate(g, &doc)) {
            std::erase_if(run, [](Vec2 p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
            if (!run.empty()) out.push_back(DrawItem::stroke(std::move(run), false, pen));
        }
    }
    return out;
}

std::vector<DrawItem> previewItems(const std::vector<Entity>& entities, const ZorvaDocument& doc, RGBA color) {
    std::vector<Geometry> geometries;
    geometries.reserve(entities.size());
    for (const auto& e : entities) geometries.push_back(e.geometry);
    return previewItems(geometries, doc, color);
}

}  // namespace zorva::DrawListBuilder
