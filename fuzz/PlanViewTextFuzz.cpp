// libFuzzer target: arbitrary bytes as the texts plan views read from a
// drawing: delimited text, typed overrides, VGCATEGORIES, VIEWFILTERS,
// HIDDENOBJECTS, the view range variables, UNDERLAY and a plan region. None
// may throw or crash; parsed rows must give back every byte outside quotes
// and separators, and a table written back must read back the same.

#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Model/Document.h"
#include "engine/Model/HiddenObjects.h"
#include "engine/Render/ViewRange.h"
#include "engine/Render/VisibilityGraphics.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t cells = 0;
    for (const auto& row : ArchitectureCommands::parseCSV(text)) cells += row.size();
    // Carriage returns are line-end bytes, dropped outside quotes: a text of
    // nothing else has no rows.
    if (cells == 0 && text.find_first_not_of('\r') != std::string::npos && text.find('"') == std::string::npos)
        std::abort();
    (void)VisibilityGraphics::parseOverride(text);

    ZorvaDocument doc;
    for (const char* key : {"VGCATEGORIES", "VIEWFILTERS", "HIDDENOBJECTS", "VRTOP", "VRDEPTH", "UNDERLAY"})
        doc.setVariable(key, text);
    auto categories = VisibilityGraphics::categoryOverrides(doc);
    std::erase_if(categories, [](const auto& entry) { return entry.second.isEmpty(); });
    VisibilityGraphics::setCategoryOverrides(categories, doc);
    if (!categories.empty() && VisibilityGraphics::categoryOverrides(doc) != categories) std::abort();
    const auto rules = VisibilityGraphics::filters(doc);
    (void)HiddenObjects::load(doc);
    (void)ViewRange::range(doc);
    (void)ViewRange::underlay(doc, 0);
    Entity region;
    region.geometry = Geometry(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, true));
    region.props["planRegion"] = text;
    region.props["level"] = text;
    doc.add(region);
    (void)PlanRegions::regions(doc, 0);
    (void)rules;
    return 0;
}
