// MATCHPROP: the properties of one source object painted onto destinations
// while they are being selected.
//
// Every change of the destination selection repaints at once: objects taken
// out of the selection get back the state they had before the command, and
// every selected object is painted from that saved state, so painting twice
// gives the same result. Which entity properties travel is the stored set
// MATCHPROPSET (absent: all eleven kinds); building elements take layer,
// material and their kind's sizes from an element source whatever the set.
// A cancel keeps what was painted.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/RoofRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/SpaceRecords.h"
#include "engine/Model/StairRecords.h"
#include "engine/Model/WallRecords.h"

#include <map>
#include <memory>
#include <type_traits>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;
using Kinds = std::set<std::string>;

const std::vector<std::string> kHatchProps = {"hatchOrigin",      "gradient",     "gradientColors", "gradientAngle",
                                              "gradientCentered", "gradientTint", "patternType"};

// The names of the kinds in the set, in list order, joined by `separator`.
std::string kindsText(const Kinds& kinds, const std::string& separator) {
    std::string out;
    for (const std::string& k : matchKinds()) {
        if (!kinds.count(k)) continue;
        if (!out.empty()) out += separator;
        out += k;
    }
    return out;
}

std::optional<std::string> kindNamed(std::string_view name) {
    for (const std::string& k : matchKinds())
        if (TextCase::equalIgnoringCase(k, name)) return k;
    return std::nullopt;
}

// Pieces between commas, trimmed, empty ones dropped.
std::vector<std::string> commaPieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string piece = text.substr(start, comma - start);
        const auto first = piece.find_first_not_of(" \t");
        if (first != std::string::npos) out.push_back(piece.substr(first, piece.find_last_not_of(" \t") - first + 1));
        start = comma + 1;
    }
    return out;
}

void copyProp(const Entity& source, Entity& destination, const std::string& key) {
    if (auto it = source.props.find(key); it != source.props.end())
        destination.props[key] = it->second;
    else
        destination.props.erase(key);
}

// The geometry part of matching: only between two objects of one kind.
void matchGeometry(const Entity& source, Entity& destination, const Kinds& kinds) {
    const Geometry& s = source.geometry;
    Geometry& d = destination.geometry;
    if (s.kind() != d.kind()) return;
    if (kinds.count("Polyline"))
        if (auto* p = d.mut<PolylineGeom>()) p->width = s.as<PolylineGeom>()->width;
    if (kinds.count("Text")) {
        if (auto* t = d.mut<TextGeom>()) {
            t->height = s.as<TextGeom>()->height;
            t->style = s.as<TextGeom>()->style;
        }
        if (auto* l = d.mut<LeaderGeom>()) l->textHeight = s.as<LeaderGeom>()->textHeight;
    }
    if (kinds.count("Dim"))
        if (auto* dim = d.mut<DimensionGeom>()) dim->style = s.as<DimensionGeom>()->style;
    if (kinds.count("Hatch")) {
        if (auto* h = d.mut<HatchGeom>()) {
            const HatchGeom& from = *s.as<HatchGeom>();
            h->pattern = from.pattern;
            h->scale = from.scale;
            h->angle = from.angle;
            h->fill = from.fill;
            for (const std::string& key : kHatchProps) copyProp(source, destination, key);
        }
    }
}

// What the painter keeps from the source pick to the end of the command.
struct Painter {
    std::int64_t sourceID = 0;
    std::optional<Entity> sourceEntity;
    std::optional<BIMElement> sourceElement;
    Kinds kinds;
    std::set<std::int64_t> painted;
    std::map<std::int64_t, Entity> savedEntities;
    std::map<std::int64_t, BIMElement> savedElements;
};

void paint(Editor& editor, Painter& p, const Ids& gathered) {
    std::set<std::int64_t> current(gathered.begin(), gathered.end());
    current.erase(p.sourceID);
    ZorvaDocument doc = editor.doc();
    for (std::int64_t id : p.painted) {
        if (current.count(id)) continue;
        if (auto it = p.savedEntities.find(id); it != p.savedEntities.end()) {
            if (auto i = doc.entityIndex(id)) doc.entities.set(*i, it->second);
        } else if (auto el = p.savedElements.find(id); el != p.savedElements.end()) {
            if (auto i = doc.elementIndex(id)) doc.elements.set(*i, el->second);
        }
    }
    for (std::int64_t id : current) {
        if (auto i = doc.entityIndex(id)) {
            const Entity& saved = p.savedEntities.try_emplace(id, doc.entities[*i]).first->second;
            Entity copy = saved;
            if (p.sourceEntity)
                matchEntity(*p.sourceEntity, copy, p.kinds);
            else if (p.sourceElement && p.kinds.count("Layer"))
                copy.layer = p.sourceElement->layer;
            doc.entities.set(*i, std::move(copy));
        } else if (auto j = doc.elementIndex(id)) {
            const BIMElement& saved = p.savedElements.try_emplace(id, doc.elements[*j]).first->second;
            BIMElement copy = saved;
            if (p.sourceElement)
                matchElement(*p.sourceElement, copy);
            else if (p.sourceEntity && p.kinds.count("Layer"))
                copy.layer = p.sourceEntity->layer;
            doc.elements.set(*j, std::move(copy));
        }
    }
    editor.setDoc(std::move(doc));
    p.painted = std::move(current);
}

// The Settings dialogue: All, None, or a list of kinds typed as the user likes.
Task<void> editMatchSet(Editor& editor) {
    std::string all;
    for (const std::string& k : matchKinds()) all += (all.empty() ? "" : ",") + k;
    const std::string message = "Enter properties to match [All/None] (" + all + ")";
    Task<std::optional<std::string>> asking =
        PromptHelpers::getWord(editor, message, kindsText(matchSet(editor.doc()), ","), {});
    const std::optional<std::string> answer = co_await std::move(asking);
    if (!answer) co_return;
    if (TextCase::equalIgnoringCase(*answer, "All")) {
        editor.editDoc([](ZorvaDocument& d) { d.variables.mut().erase("MATCHPROPSET"); });
        co_return;
    }
    std::string stored;
    if (!TextCase::equalIgnoringCase(*answer, "None")) {
        for (const std::string& piece : commaPieces(*answer)) {
            if (!kindNamed(piece)) throw CommandError::invalid("Unknown property " + piece + ".");
            stored += (stored.empty() ? "" : ",") + piece;
        }
    }
    editor.editDoc([&](ZorvaDocument& d) { d.setVariable("MATCHPROPSET", stored); });
}

}  // namespace

const std::vector<std::string>& matchKinds() {
    static const std::vector<std::string> kinds = {"Color",        "Layer",    "Ltype", "Ltscale", "Lineweight", "Transparency",
                                                   "Material",     "Text",     "Dim",   "Hatch",   "Polyline"};
    return kinds;
}

std::set<std::string> matchSet(const ZorvaDocument& doc) {
    const auto text = doc.variable("MATCHPROPSET");
    if (!text) return Kinds(matchKinds().begin(), matchKinds().end());
    Kinds out;
    for (const std::string& piece : commaPieces(*text))
        if (auto k = kindNamed(piece)) out.insert(*k);
    return out;
}

void matchEntity(const Entity& source, Entity& destination, const std::optional<std::set<std::string>>& only) {
    const Kinds kinds = only ? *only : Kinds(matchKinds().begin(), matchKinds().end());
    if (kinds.count("Layer")) destination.layer = source.layer;
    if (kinds.count("Color")) destination.color = source.color;
    if (kinds.count("Ltype")) destination.linetype = source.linetype;
    if (kinds.count("Lineweight")) destination.lineweight = source.lineweight;
    if (kinds.count("Ltscale"))
        if (auto it = source.props.find("ltscale"); it != source.props.end()) destination.props["ltscale"] = it->second;
    if (kinds.count("Transparency")) copyProp(source, destination, "transparency");
    matchGeometry(source, destination, kinds);
}

void matchElement(const BIMElement& source, BIMElement& destination) {
    destination.layer = source.layer;
    destination.material = source.material;
    if (source.geometry.value.index() != destination.geometry.value.index()) return;
    std::visit(
        [&](auto& d) {
            using G = std::decay_t<decltype(d)>;
            const G& s = std::get<G>(source.geometry.value);
            if constexpr (std::is_same_v<G, WallGeom>) {
                d.thickness = s.thickness, d.height = s.height, d.baseOffset = s.baseOffset, d.wallType = s.wallType;
            } else if constexpr (std::is_same_v<G, SlabGeom>) {
                d.thickness = s.thickness, d.topOffset = s.topOffset;
            } else if constexpr (std::is_same_v<G, ColumnGeom>) {
                d.width = s.width, d.depth = s.depth, d.height = s.height, d.round = s.round;
                d.baseOffset = s.baseOffset;
            } else if constexpr (std::is_same_v<G, BeamGeom>) {
                d.width = s.width, d.depth = s.depth, d.topOffset = s.topOffset;
            } else if constexpr (std::is_same_v<G, OpeningGeom>) {
                if (d.kind != s.kind) return;
                d.width = s.width, d.height = s.height, d.sill = s.sill, d.doorStyle = s.doorStyle;
                d.windowStyle = s.windowStyle, d.frameWidth = s.frameWidth;
            } else if constexpr (std::is_same_v<G, RoofGeom>) {
                d.kind = s.kind, d.pitch = s.pitch, d.thickness = s.thickness, d.overhang = s.overhang;
                d.baseOffset = s.baseOffset;
            } else if constexpr (std::is_same_v<G, StairGeom>) {
                d.width = s.width, d.totalRise = s.totalRise, d.riserCount = s.riserCount, d.treadDepth = s.treadDepth;
            } else if constexpr (std::is_same_v<G, RailingGeom> || std::is_same_v<G, SpaceGeom>) {
                d.height = s.height;
            } else if constexpr (std::is_same_v<G, CurtainWallGeom>) {
                d.height = s.height, d.gridU = s.gridU, d.gridV = s.gridV, d.mullionSize = s.mullionSize;
            } else if constexpr (std::is_same_v<G, ComponentGeom>) {
                d.category = s.category, d.size = s.size, d.block = s.block;
            }
            // Grid lines take nothing.
        },
        destination.geometry.value);
}

Task<void> matchPropCommand(Editor& editor) {
    std::optional<PickHelpers::Pick> source;
    for (;;) {
        Task<PickHelpers::PickAnswer> picking =
            PickHelpers::pickObject(editor, "Select source object or [Settings]", {"Settings"}, nullptr);
        const PickHelpers::PickAnswer answer = co_await std::move(picking);
        if (const PickHelpers::Pick* pick = answer.pick()) {
            source = *pick;
            break;
        }
        const std::string* keyword = answer.keywordText();
        if (!keyword || *keyword != "Settings") co_return;
        Task<void> settings = editMatchSet(editor);
        co_await std::move(settings);
    }
    editor.setSelection({});

    // Shared with the selection prompt's callback, which runs inside the prompt.
    auto painter = std::make_shared<Painter>();
    painter->sourceID = source->id;
    painter->kinds = matchSet(editor.doc());
    editor.print("Current active settings: " + kindsText(painter->kinds, " "));
    painter->sourceEntity = editor.doc().entity(source->id);
    painter->sourceElement = editor.doc().element(source->id);

    Editor* ed = &editor;
    ObjectSelection::ChangeCallback onChange = [ed, painter](const Ids& ids) { paint(*ed, *painter, ids); };
    Task<Ids> selecting =
        ObjectSelection::getSelection(editor, "Select destination object(s); Enter to finish", onChange);
    Ids ids = co_await std::move(selecting);
    std::erase(ids, painter->sourceID);
    paint(editor, *painter, ids);
    editor.setSelection({});
    editor.print("Properties matched on " + std::to_string(ids.size()) + " object(s).");
}

}  // namespace zorva::ModifyCommands
