#include "engine/Commands/ObjectEdits.h"

#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Drafting/DraftProps.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/ElementTransform.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zorva::ObjectEdits {

namespace {

constexpr std::size_t kPreviewLimit = 400;

using IdMap = std::map<std::int64_t, std::int64_t>;

std::string joinIds(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (std::int64_t id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

// Pass 1: entities transformed with their point and angle props.
void transformEntities(ZorvaDocument& doc, const std::vector<std::int64_t>& ids, const Transform2D& t, bool copy,
                       IdMap& copies, std::vector<std::int64_t>& result) {
    for (std::int64_t id : ids) {
        const auto index = doc.entityIndex(id);
        if (!index) continue;
        Entity e = doc.entities[*index];
        e.geometry = GeometryOps::transform(e.geometry, t);
        if (e.geometry.kind() == Geometry::Kind::hatch && !e.props.count("hatchOrigin")) e.props["hatchOrigin"] = "0,0";
        DraftProps::transform(e.props, t);
        if (copy) {
            const std::int64_t made = doc.add(std::move(e));
            copies[id] = made;
            result.push_back(made);
        } else {
            doc.entities.set(*index, std::move(e));
            result.push_back(id);
        }
    }
}

// Pass 2: a hatch keeps its association only when its boundary went with it.
void relinkHatches(ZorvaDocument& doc, const std::vector<std::int64_t>& ids, const std::set<std::int64_t>& selected,
                   bool copy, const IdMap& copies) {
    for (std::int64_t id : ids) {
        // A copy carries its source's props, so the source tells whether it
        // is a hatch with a boundary; only those look the copy up (a new id
        // is not in the id index yet, and finding it rebuilds the index).
        const auto source = doc.entityIndex(id);
        if (!source || !doc.entities[*source].props.count("hatchBoundary")) continue;
        std::int64_t target = id;
        if (copy) {
            auto it = copies.find(id);
            if (it == copies.end()) continue;
            target = it->second;
        }
        const auto index = doc.entityIndex(target);
        if (!index || !doc.entities[*index].props.count("hatchBoundary")) continue;
        Entity hatch = doc.entities[*index];
        const auto boundary = AssociativeHatch::ids(hatch);
        const bool complete =
            std::all_of(boundary.begin(), boundary.end(), [&](std::int64_t b) { return selected.count(b) > 0; });
        if (complete) {
            if (!copy) continue;
            std::vector<std::int64_t> relinked;
            for (std::int64_t b : boundary)
                if (auto c = copies.find(b); c != copies.end()) relinked.push_back(c->second);
            hatch.props["hatchBoundary"] = joinIds(relinked);
            hatch.props.erase("hatchSig");
        } else {
            AssociativeHatch::detach(hatch);
        }
        doc.entities.set(*index, std::move(hatch));
    }
}

// An opening left on a wall that stays put slides along it: its centre is
// transformed and projected back onto the wall, kept half its width from
// either end (half the width wins when the wall is too short).
void slideAlong(OpeningGeom& g, const WallGeom& wall, const Transform2D& t) {
    const Vec2 s = wall.centerStart();
    const double length = wall.start.distance(wall.end);
    const Vec2 u = length < 1e-9 ? Vec2{} : (wall.end - wall.start) / length;
    const Vec2 moved = t.apply(s + u * g.offset);
    const double half = g.width / 2;
    g.offset = std::max(half, std::min((moved - s).dot(u), length - half));
}

std::int64_t appendElement(ZorvaDocument& doc, BIMElement element) {
    element.id = doc.allocateID();
    const std::int64_t id = element.id;
    doc.elements.push_back(std::move(element));
    return id;
}

}  // namespace

Entity withCurrentProperties(const ZorvaDocument& doc, Geometry geometry, std::optional<std::string> layer) {
    Entity e;
    e.layer = layer ? *layer : doc.currentLayer;
    e.geometry = std::move(geometry);
    if (auto text = doc.variable("CECOLOR"))
        if (auto color = ColorRef::parse(*text)) e.color = *color;
    if (auto text = doc.variable("CELTYPE"); text && !text->empty() && TextCase::lower(*text) != "bylayer")
        e.linetype = *text;
    if (auto text = doc.variable("CELWEIGHT"))
        if (auto weight = InputParser::readDecimal(*text); weight && *weight >= 0) e.lineweight = *weight;
    if (auto text = doc.variable("CELTSCALE"))
        if (auto scale = InputParser::readDecimal(*text); scale && *scale > 0 && std::fabs(*scale - 1) > 1e-12)
            e.props["ltscale"] = fmt(*scale, 4);
    if (auto text = doc.variable("CETRANSPARENCY"); text && !text->empty() && TextCase::lower(*text) != "bylayer")
        e.props["transparency"] = *text;
    return e;
}

std::int64_t addEntity(Editor& editor, Geometry geometry, std::optional<std::string> layer) {
    std::int64_t id = 0;
    editor.editDoc([&](ZorvaDocument& doc) { id = doc.add(withCurrentProperties(doc, std::move(geometry), layer)); });
    return id;
}

std::vector<Geometry> transformedPreview(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids,
                                         const Transform2D& t) {
    std::vector<Geometry> out;
    const std::size_t n = std::min(ids.size(), kPreviewLimit);
    for (std::size_t i = 0; i < n; ++i) {
        if (auto index = doc.entityIndex(ids[i])) {
            out.push_back(GeometryOps::transform(doc.entities[*index].geometry, t));
        } else if (auto el = doc.elementIndex(ids[i])) {
            std::vector<Vec2> outline = CommandHelpers::footprint(doc.elements[*el], doc);
            if (outline.size() < 2) continue;
            for (Vec2& p : outline) p = t.apply(p);
            out.push_back(PolylineGeom::fromPoints(outline, true));
        }
    }
    return out;
}

std::vector<std::int64_t> transformObjects(ZorvaDocument& doc, const std::vector<std::int64_t>& ids,
                                           const Transform2D& t, bool copy) {
    const std::set<std::int64_t> selected(ids.begin(), ids.end());
    const bool mirrors = t.isMirroring();
    IdMap entityCopies, elementCopies;
    std::vector<std::int64_t> result;

    transformEntities(doc, ids, t, copy, entityCopies, result);
    relinkHatches(doc, ids, selected, copy, entityCopies);

    // Pass 3: elements, openings after their walls so that they can follow.
    std::vector<BIMElement> collected;
    for (std::int64_t id : ids)
        if (auto index = doc.elementIndex(id)) collected.push_back(doc.elements[*index]);
    std::vector<std::int64_t> openingResults;
    for (const BIMElement& el : collected) {
        if (el.geometry.kind() == BIMGeometry::Case::opening) continue;
        BIMElement changed = el;
        changed.geometry = CommandHelpers::transform(el.geometry, t);
        if (copy) {
            const std::int64_t made = appendElement(doc, std::move(changed));
            elementCopies[el.id] = made;
            result.push_back(made);
        } else {
            doc.elements.set(*doc.elementIndex(el.id), std::move(changed));
            result.push_back(el.id);
        }
    }
    for (const BIMElement& el : collected) {
        const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value);
        if (!opening) continue;
        OpeningGeom g = *opening;
        if (auto wallCopy = elementCopies.find(g.hostWall); copy && wallCopy != elementCopies.end()) {
            g.hostWall = wallCopy->second;
        } else if (!selected.count(g.hostWall)) {
            if (auto host = doc.element(g.hostWall))
                if (const auto* wall = std::get_if<WallGeom>(&host->geometry.value)) slideAlong(g, *wall, t);
        }
        if (mirrors) g.flipHand = !g.flipHand;
        BIMElement changed = el;
        changed.geometry = g;
        if (copy) {
            openingResults.push_back(appendElement(doc, std::move(changed)));
        } else {
            doc.elements.set(*doc.elementIndex(el.id), std::move(changed));
            openingResults.push_back(el.id);
        }
    }

    // Pass 4: a copied wall takes along the openings it hosts.
    if (copy) {
        std::vector<BIMElement> hosted;
        for (const BIMElement& el : doc.elements) {
            const auto* g = std::get_if<OpeningGeom>(&el.geometry.value);
            if (g && elementCopies.count(g->hostWall) && !selected.count(el.id)) hosted.push_back(el);
        }
        for (BIMElement el : hosted) {
            auto& g = std::get<OpeningGeom>(el.geometry.value);
            g.hostWall = elementCopies.at(g.hostWall);
            if (mirrors) g.flipHand = !g.flipHand;
            appendElement(doc, std::move(el));
        }
    }
    result.insert(result.end(), openingResults.begin(), openingResults.end());
    return result;
}

std::vector<std::int64_t> transformObjects(Editor& editor, const std::vector<std::int64_t>& ids, const Transform2D& t,
                                           bool copy) {
    ZorvaDocument doc = editor.doc();
    auto result = transformObjects(doc, ids, t, copy);
    editor.setDoc(std::move(doc));
    return result;
}

}  // namespace zorva::ObjectEdits
