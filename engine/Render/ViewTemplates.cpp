#include "engine/Render/ViewTemplates.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <set>
#include <stdexcept>

namespace zorva {

namespace ViewTemplates {

namespace {
constexpr std::string_view kTemplateMarker = "|template=";
}

std::pair<std::string, std::optional<std::string>> split(std::string_view text) {
    const auto first = text.find(kTemplateMarker);
    if (first == std::string_view::npos) return {std::string(text), std::nullopt};
    auto rest = text.substr(first + kTemplateMarker.size());
    rest = rest.substr(0, rest.find(kTemplateMarker));
    return {std::string(text.substr(0, first)), std::string(rest)};
}

ZorvaDocument applied(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    const auto chosen = name ? name : doc.variable(variable);
    if (!chosen) return doc;
    const auto view = doc.viewTemplate(chosen);
    if (!view) return doc;
    return view->apply(doc);
}

void save(const ViewTemplate& view, ZorvaDocument& doc) {
    for (auto& stored : doc.viewTemplates.mut())
        if (TextCase::equalIgnoringCase(stored.name, view.name)) {
            stored = view;
            return;
        }
    doc.viewTemplates.mut().push_back(view);
}

}  // namespace ViewTemplates

namespace SheetModelText {

namespace {

constexpr std::string_view kHiddenTextPrefix = "presentation:HiddenText:";

std::string hiddenTextKey(std::int64_t id) { return std::string(kHiddenTextPrefix) + std::to_string(id); }

}  // namespace

bool isHidden(std::int64_t id, const Layout& layout) {
    const auto it = layout.titleBlock.find(hiddenTextKey(id));
    return it != layout.titleBlock.end() && it->second == "1";
}

void set(ZorvaDocument& doc, std::size_t layoutIndex, std::int64_t id, bool hidden) {
    const auto entity = doc.entity(id);
    if (layoutIndex >= doc.layouts.size() || !entity || !std::holds_alternative<TextGeom>(entity->geometry.value))
        throw std::invalid_argument("Choose a model text object (SHEETTEXT ListModel).");
    auto& map = doc.layouts.mut()[layoutIndex].titleBlock;
    if (hidden) map[hiddenTextKey(id)] = "1";
    else map.erase(hiddenTextKey(id));
}

ZorvaDocument document(const ZorvaDocument& doc, const std::optional<std::string>& layoutName) {
    if (!layoutName) return doc;
    const Layout* layout = nullptr;
    for (const auto& l : doc.layouts)
        if (l.name == *layoutName) {
            layout = &l;
            break;
        }
    if (!layout) return doc;
    const auto& map = layout->titleBlock;
    const auto first = map.lower_bound(std::string(kHiddenTextPrefix));
    if (first == map.end() || !first->first.starts_with(kHiddenTextPrefix)) return doc;
    std::set<std::int64_t> hidden;
    for (const auto& e : doc.entities)
        if (std::holds_alternative<TextGeom>(e.geometry.value) && isHidden(e.id, *layout)) hidden.insert(e.id);
    if (hidden.empty()) return doc;
    ZorvaDocument out = doc;
    out.remove(hidden);  // texts host nothing, so only they go
    return out;
}

}  // namespace SheetModelText
}  // namespace zorva
