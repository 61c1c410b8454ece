#include "engine/Drafting/DimensionItems.h"

#include "engine/Drafting/DimExtras.h"
#include "engine/Drafting/DimStyleExtras.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DimensionPrimitives.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/StrokeFontStyles.h"
#include "engine/Render/TextRendering.h"

namespace zorva::DraftRendering {

std::vector<DrawItem> dimensionItems(const DimensionGeom& dimension, const std::map<std::string, std::string>& props,
                                     const ZorvaDocument& doc, RGBA color, double lineweight) {
    const DimStyle& style = doc.dimStyle(dimension.style);
    const DimStyleExtras extras = DimStyleExtras::get(style.name, doc);
    const auto merged = extras.mergedProps(props);
    DimensionGeom d = dimension;
    d.textOverride = DimStyleExtras::text(dimension, props, doc);
    const auto p = DimensionRenderer::primitives(d, style, extras.layout());
    const StrokeStyle pen{color, lineweight, {}};
    std::vector<DrawItem> out;
    for (const auto& line : p.lines)
        if (line.size() >= 2) out.push_back(DrawItem::stroke(line, false, pen));
    for (const auto& head : p.arrows)
        if (head.size() >= 3) out.push_back(DrawItem::fill({head}, color));
    if (!p.text) return out;
    TextGeom text = *p.text;
    if (extras.textStyle) text.style = *extras.textStyle;
    if (auto strokes = TextStyleFonts::strokeItems(text, doc, color, lineweight); strokes && !strokes->empty())
        out.insert(out.end(), strokes->begin(), strokes->end());
    else
        out.push_back(DrawItem::text(text, DrawListBuilder::textFont(text.style, doc).font, color));
    if (const auto shape = DimExtras::frame(merged))
        for (DrawItem& item : frameItems(text, *shape, doc, pen)) out.push_back(std::move(item));
    return out;
}

void installDimensionItems() {
    renderers().dimensionNeedsCustom = [](const Entity& e, const ZorvaDocument& doc) {
        const auto* dim = e.geometry.as<DimensionGeom>();
        return dim && DimStyleExtras::needsCustomRendering(e, *dim, doc);
    };
    renderers().dimension = [](const Entity& e, const ZorvaDocument& doc, const DrawOptions&, RGBA color,
                               double lineweight) -> std::optional<std::vector<DrawItem>> {
        const auto* dim = e.geometry.as<DimensionGeom>();
        if (!dim) return std::nullopt;
        return dimensionItems(*dim, e.props, doc, color, lineweight);
    };
}

}  // namespace zorva::DraftRendering
