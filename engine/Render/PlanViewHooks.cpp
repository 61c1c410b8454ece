#include "engine/Render/PlanViewHooks.h"

#include "engine/Model/Document.h"
#include "engine/Render/RenderHooks.h"
#include "engine/Render/ViewRange.h"
#include "engine/Render/ViewTemplates.h"
#include "engine/Render/VisibilityGraphics.h"

namespace zorva::PlanViewHooks {

namespace {

// The range, the level's regions and whether other levels show are read once;
// an element of the level takes its region's range, else the document's.
ElementPass viewRangePass(const ZorvaDocument& doc, const DrawOptions& options) {
    if (!options.level) return {};
    const std::int64_t level = *options.level;
    auto documentRange = ViewRange::range(doc);
    auto regions = PlanRegions::regions(doc, level);
    if (!documentRange && regions.empty()) return {};
    ElementPass pass;
    pass.otherLevels = documentRange.has_value();
    pass.restyle = [&doc, level, documentRange, regions = std::move(regions)](
                       const BIMElement& e, std::vector<DrawItem> items) -> std::optional<std::vector<DrawItem>> {
        std::optional<ViewRange::Range> range;
        if (e.level == level) range = PlanRegions::range(e, regions, doc);
        if (!range) range = documentRange;
        if (!range) return items;
        switch (ViewRange::visibility(e, level, *range, doc)) {
        case ViewRange::Visibility::hidden: return std::nullopt;
        case ViewRange::Visibility::beyond: return ViewRange::beyond(std::move(items));
        case ViewRange::Visibility::normal: break;
        }
        return items;
    };
    return pass;
}

ElementPass overridePass(const ZorvaDocument& doc) {
    if (!VisibilityGraphics::isActive(doc)) return {};
    ElementPass pass;
    pass.restyle = [&doc, categories = VisibilityGraphics::categoryOverrides(doc),
                    rules = VisibilityGraphics::filters(doc)](const BIMElement& e, std::vector<DrawItem> items) {
        return VisibilityGraphics::apply(VisibilityGraphics::override(e, doc, &categories, &rules), std::move(items));
    };
    return pass;
}

}  // namespace

void install() {
    auto& hooks = RenderServices::hooks();
    hooks.viewRange = viewRangePass;
    hooks.graphicOverride = overridePass;
    hooks.underlayEntries = [](const ZorvaDocument& doc, const BIMContext& ctx, const DrawOptions& options) {
        return options.level ? ViewRange::underlayEntries(doc, *options.level, ctx, options) : std::vector<DrawEntry>{};
    };
    hooks.revealEntries = ViewRange::revealEntries;
    hooks.viewDocument = [](const ZorvaDocument& doc) { return ViewTemplates::applied(doc, std::nullopt); };
}

}  // namespace zorva::PlanViewHooks
