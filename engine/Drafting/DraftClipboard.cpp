#include "engine/Drafting/DraftClipboard.h"

#include "engine/Model/ElementTransform.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <set>

namespace zorva {

namespace {

const OpeningGeom* openingOf(const BIMElement& element) { return std::get_if<OpeningGeom>(&element.geometry.value); }

}  // namespace

DraftClipboard DraftClipboard::capture(const std::vector<std::int64_t>& ids, const ZorvaDocument& doc, Vec2 base) {
    const std::set<std::int64_t> wanted(ids.begin(), ids.end());
    DraftClipboard clip;
    clip.base = base;
    for (const Entity& e : doc.entities)
        if (wanted.count(e.id)) clip.entities.push_back(e);
    std::set<std::int64_t> taken;
    for (const BIMElement& el : doc.elements)
        if (wanted.count(el.id)) clip.elements.push_back(el), taken.insert(el.id);
    // Openings follow their host walls.
    for (const BIMElement& el : doc.elements) {
        const OpeningGeom* opening = openingOf(el);
        if (opening && !wanted.count(el.id) && taken.count(opening->hostWall)) clip.elements.push_back(el);
    }

    std::vector<const Entity*> work;
    for (const Entity& e : clip.entities) work.push_back(&e);
    while (!work.empty()) {
        const Entity* e = work.back();
        work.pop_back();
        const InsertGeom* insert = e->geometry.as<InsertGeom>();
        if (!insert || clip.blocks.count(insert->block)) continue;
        const auto found = doc.blocks->find(insert->block);
        if (found == doc.blocks->end()) continue;
        const Block& stored = clip.blocks.emplace(insert->block, found->second).first->second;
        for (const Entity& member : stored.entities) work.push_back(&member);
    }

    std::set<std::string> used;
    for (const Entity& e : clip.entities) used.insert(TextCase::lower(e.layer));
    for (const BIMElement& el : clip.elements) used.insert(TextCase::lower(el.layer));
    for (const Layer& layer : doc.layers)
        if (used.count(TextCase::lower(layer.name))) clip.layers.push_back(layer);
    return clip;
}

std::vector<std::int64_t> DraftClipboard::paste(ZorvaDocument& doc, Vec2 offset,
                                                std::optional<std::int64_t> level) const {
    for (const Layer& layer : layers)
        if (!doc.layer(layer.name)) doc.layers.mut().push_back(layer);
    for (const auto& [name, block] : blocks)
        if (!doc.blocks->count(name)) doc.blocks.mut()[name] = block;

    const Transform2D move = Transform2D::translation(offset);
    std::vector<std::int64_t> made;
    for (const Entity& source : entities) {
        Entity e = source;
        e.geometry = GeometryOps::transform(source.geometry, move);
        made.push_back(doc.add(std::move(e)));
    }
    std::map<std::int64_t, std::int64_t> pasted;
    for (const BIMElement& source : elements) {
        if (openingOf(source)) continue;
        BIMElement el = source;
        el.geometry = CommandHelpers::transform(source.geometry, move);
        el.id = doc.allocateID();
        if (level) el.level = *level;
        doc.ensureLayer(el.layer);
        pasted[source.id] = el.id;
        made.push_back(el.id);
        doc.elements.push_back(std::move(el));
    }
    for (const BIMElement& source : elements) {
        const OpeningGeom* opening = openingOf(source);
        if (!opening) continue;
        const auto host = pasted.find(opening->hostWall);
        if (host == pasted.end()) continue;
        BIMElement el = source;
        std::get<OpeningGeom>(el.geometry.value).hostWall = host->second;
        el.id = doc.allocateID();
        if (level) el.level = *level;
        made.push_back(el.id);
        doc.elements.push_back(std::move(el));
    }
    return made;
}

ZorvaDocument DraftClipboard::asDocument(Units units) const {
    ZorvaDocument doc;
    doc.units = units;
    paste(doc, Vec2{0, 0} - base, std::nullopt);
    return doc;
}

std::optional<DraftClipboard>& DraftClipboard::current() {
    static std::optional<DraftClipboard> clipboard;
    return clipboard;
}

std::function<void(const DraftClipboard&)>& DraftClipboard::onChange() {
    static std::function<void(const DraftClipboard&)> callback;
    return callback;
}

}  // namespace zorva
