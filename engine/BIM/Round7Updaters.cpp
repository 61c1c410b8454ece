#include "engine/BIM/Round7Updaters.h"

#include "engine/Model/Document.h"
#include "engine/Model/Families.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zorva::Round7Updaters {

namespace {

bool hasExpressionKey(const std::map<std::string, std::string>& props) {
    // Keys sort byte-wise, so every "expr." key follows the first key not below it.
    const auto it = props.lower_bound("expr.");
    return it != props.end() && std::string_view(it->first).starts_with("expr.");
}

template <std::size_t N>
bool hasAnyKey(const std::map<std::string, std::string>& props, const std::array<std::string_view, N>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&props](std::string_view key) { return props.contains(std::string(key)); });
}

constexpr std::array<std::string_view, 5> kSecondGroupElementKeys = {"stairType", "railingType", "stack", "stackOf",
                                                                     "partOf"};
constexpr std::array<std::string_view, 5> kSecondGroupEntityKeys = {"materialTagOf", "repeatDetail", "repeatOf",
                                                                    "cvGrid", "projectedFrom"};

}  // namespace

Group& group() {
    static Group g;
    return g;
}

bool hasContent(const ZorvaDocument& doc) {
    for (const FamilyParameter& p : doc.globalParameters)
        if (p.cell) return true;
    for (const FamilyDefinition& family : doc.families)
        for (const FamilyParameter& p : family.parameters)
            if (p.reporting) return true;
    if (!doc.railingTypes.empty()) return true;
    // Most objects carry no props at all; they cost one test each.
    for (const BIMElement& e : doc.elements)
        if (!e.props.empty() && (hasAnyKey(e.props, kSecondGroupElementKeys) || hasExpressionKey(e.props))) return true;
    for (const Entity& e : doc.entities)
        if (!e.props.empty() && (hasExpressionKey(e.props) || hasAnyKey(e.props, kSecondGroupEntityKeys))) return true;
    return false;
}

bool updateAll(ZorvaDocument& doc) {
    if (!hasContent(doc)) return false;
    const Group& g = group();
    bool changed = false;
    for (const Updater* slot : {&g.spreadsheetParameters, &g.reportingParameters, &g.systemTypes, &g.stackedWalls,
                                &g.wallParts, &g.expressions, &g.materialTags, &g.repeatingDetails, &g.surfaces,
                                &g.projectedGeometry})
        if (*slot) changed |= (*slot)(doc);
    return changed;
}

}  // namespace zorva::Round7Updaters
