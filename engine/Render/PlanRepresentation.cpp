#include "engine/Render/PlanRepresentation.h"

#include "engine/BIM/BIMContext.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/ObjectStyles.h"
#include "engine/Render/PlanSymbols.h"
#include "engine/Render/RenderHooks.h"

#include <cmath>
#include <cstdio>

namespace zorva::PlanRepresentation {

std::shared_ptr<const BIMContext> context(const ZorvaDocument& doc) { return BIMContext::shared(doc); }

std::vector<DrawItem> categoryItems(const BIMElement& element, const BIMContext& ctx, const DrawOptions& options) {
    PlanSymbols::Sheet sheet(ctx, element, options);
    std::visit(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) PlanSymbols::wall(sheet, g);
            else if constexpr (std::is_same_v<G, SlabGeom>) PlanSymbols::slab(sheet, g);
            else if constexpr (std::is_same_v<G, ColumnGeom>) PlanSymbols::column(sheet, g);
            else if constexpr (std::is_same_v<G, BeamGeom>) PlanSymbols::beam(sheet, g);
            else if constexpr (std::is_same_v<G, OpeningGeom>) PlanSymbols::opening(sheet, g);
            else if constexpr (std::is_same_v<G, RoofGeom>) PlanSymbols::roof(sheet, g);
            else if constexpr (std::is_same_v<G, StairGeom>) PlanSymbols::stair(sheet, g);
            else if constexpr (std::is_same_v<G, RailingGeom>) PlanSymbols::railing(sheet, g);
            else if constexpr (std::is_same_v<G, SpaceGeom>) PlanSymbols::space(sheet, g);
            else if constexpr (std::is_same_v<G, CurtainWallGeom>) PlanSymbols::curtainWall(sheet, g);
            else if constexpr (std::is_same_v<G, ComponentGeom>) PlanSymbols::component(sheet, g);
            else if constexpr (std::is_same_v<G, GridLineGeom>) PlanSymbols::gridLine(sheet, g);
        },
        element.geometry.value);
    std::erase_if(sheet.items, [](const DrawItem& item) { return !DrawItems::isFinite(item); });
    return std::move(sheet.items);
}

std::vector<DrawItem> styled(const BIMElement& element, std::vector<DrawItem> items, const ZorvaDocument& doc) {
    if (!doc.variable(ObjectStyles::variable)) return items;
    const auto style = ObjectStyles::style(RenderServices::category(element), doc);
    if (!style || style->isEmpty()) return items;
    return ObjectStyles::apply(*style, items, &doc);
}

std::vector<DrawItem> items(const BIMElement& element, const ZorvaDocument& doc) {
    const auto ctx = context(doc);
    return styled(element, categoryItems(element, *ctx, DrawOptions{}), doc);
}

BBox2 bounds(const BIMElement& element, const ZorvaDocument& doc) { return DrawItems::bounds(items(element, doc)); }

BBox2 bounds(const std::vector<const BIMElement*>& elements, const ZorvaDocument& doc) {
    BBox2 box;
    if (elements.empty()) return box;
    const auto ctx = context(doc);
    const DrawOptions options;
    for (const BIMElement* e : elements)
        if (e) box.add(DrawItems::bounds(styled(*e, categoryItems(*e, *ctx, options), doc)));
    return box;
}

double distance(Vec2 point, const BIMElement& element, const ZorvaDocument& doc) {
    double best = kInfinity;
    for (const auto& item : items(element, doc)) best = std::min(best, RG::distance(point, item));
    return best;
}

std::vector<Vec2> wallOutline(std::int64_t id, const ZorvaDocument& doc) {
    const auto index = doc.elementIndex(id);
    if (!index || !std::holds_alternative<WallGeom>(doc.elements[*index].geometry.value)) return {};
    const auto ctx = context(doc);
    const auto* w = ctx->frame(id);
    return w ? ctx->outline(*w) : std::vector<Vec2>{};
}

std::vector<DrawItem> tileGrid(const std::map<std::string, std::string>& props, const std::vector<Vec2>& boundary,
                               const std::vector<std::vector<Vec2>>& holes, const ZorvaDocument& doc, RGBA color) {
    auto it = props.find("finishTile");
    if (it == props.end()) return {};
    const std::string text = TextValues::lower(it->second);
    const auto x = text.find('x');
    if (x == std::string::npos || text.find('x', x + 1) != std::string::npos) return {};
    const auto w = TextValues::number(std::string_view(text).substr(0, x));
    const auto d = TextValues::number(std::string_view(text).substr(x + 1));
    if (!w || !d || !(*w > 0) || !(*d > 0)) return {};
    const double unit = 1 / mm(doc.units);
    const double tw = *w * unit, td = *d * unit;
    const BBox2 box(boundary);
    if (box.isEmpty() || !(box.width() / tw < 400) || !(box.height() / td < 400)) return {};
    std::vector<std::vector<Vec2>> region{boundary};
    region.insert(region.end(), holes.begin(), holes.end());
    std::vector<DrawItem> out;
    const StrokeStyle joint{color, 0.09, {}};
    auto add = [&](Vec2 a, Vec2 b) {
        for (auto& piece : RG::clipPolyline({a, b}, region)) out.push_back(DrawItem::stroke(std::move(piece), false, joint));
    };
    for (double gx = box.min.x + tw; gx < box.max.x; gx += tw) add({gx, box.min.y}, {gx, box.max.y});
    for (double gy = box.min.y + td; gy < box.max.y; gy += td) add({box.min.x, gy}, {box.max.x, gy});
    return out;
}

std::vector<double> hiddenDash(const ZorvaDocument& doc, const DrawOptions& options) {
    const double unit = 1 / mm(doc.units);
    return {150 * unit * options.linetypeScale, -75 * unit * options.linetypeScale};
}

double patternScale(std::string_view pattern, const ZorvaDocument* doc) {
    double scale = 0;
    if (doc)
        if (auto v = TextValues::number(doc->variable("HPSCALE")); v && *v > 0) scale = *v;
    if (scale == 0) scale = TextCase::upper(pattern).rfind("AR-", 0) == 0 ? 1 : 15;
    return scale / (doc ? mm(doc->units) : 1);
}

std::string formatArea(const ZorvaDocument& doc, double area) {
    const double unitMM = mm(doc.units);
    char buffer[64];
    if (doc.units == Units::inches || doc.units == Units::feet) {
        const double f = unitMM / 304.8;
        std::snprintf(buffer, sizeof buffer, "%.1f ft²", area * f * f);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2f m²", area * unitMM * unitMM / 1e6);
    }
    return buffer;
}

std::string font(const ZorvaDocument& doc) {
    for (const auto& style : doc.textStyles)
        if (TextCase::equalIgnoringCase(style.name, "Standard") && !style.font.empty()) return style.font;
    if (!doc.textStyles.empty() && !doc.textStyles.front().font.empty()) return doc.textStyles.front().font;
    return "Helvetica";
}

}  // namespace zorva::PlanRepresentation
