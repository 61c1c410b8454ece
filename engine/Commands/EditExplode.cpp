// EXPLODE: replaces each selected compound entity by the simpler entities it
// is drawn with. The kernel supplies the geometry of every kind; block
// references are placed here because their parts are whole entities (layer
// "0" and by-block colours take the reference's, attribute definitions show
// the reference's values).

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Geometry/AffineGeometry.h"
#include "engine/Geometry/Modify.h"

#include <string>

namespace zorva::ModifyCommands {

namespace {

// Entity props with a meaning inside a block definition only.
const std::string kAttributeDefinition = "attdef";  // value: the attribute tag
const std::string kAttributeDefault = "default";
const std::string kArrayItem = "arrItem";

std::optional<std::vector<Entity>> explodeInsert(const Entity& reference, const InsertGeom& insert,
                                                 const ZorvaDocument& doc) {
    const auto found = doc.blocks->find(insert.block);
    if (found == doc.blocks->end()) return std::nullopt;
    const Block& block = found->second;
    const Transform2D placement = insert.transform() * Transform2D::translation(-block.basePoint);

    std::vector<Entity> parts;
    for (const Entity& member : block.entities) {
        Entity part = member;
        if (const auto tag = member.props.find(kAttributeDefinition); tag != member.props.end()) {
            TextGeom* text = part.geometry.mut<TextGeom>();
            if (!text) continue;  // only texts define attributes
            if (const auto value = insert.attributes.find(tag->second); value != insert.attributes.end())
                text->content = value->second;
            else if (const auto fallback = member.props.find(kAttributeDefault); fallback != member.props.end())
                text->content = fallback->second;
            else
                text->content.clear();
            part.props.clear();
        }
        part.geometry = GeometryTransform::apply(part.geometry, placement);
        part.props.erase(kArrayItem);
        if (part.layer == "0") part.layer = reference.layer;
        if (part.color.isByBlock()) part.color = reference.color;
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace

std::optional<std::vector<Entity>> explodeEntity(const Entity& entity, const ZorvaDocument& doc) {
    if (const auto* insert = entity.geometry.as<InsertGeom>()) return explodeInsert(entity, *insert, doc);
    switch (entity.geometry.kind()) {
        case Geometry::Kind::polyline:
        case Geometry::Kind::dimension:
        case Geometry::Kind::hatch:
        case Geometry::Kind::leader:
        case Geometry::Kind::table: break;
        default: return std::nullopt;
    }
    const auto geometries = Modify::explode(entity.geometry, doc);
    if (!geometries) return std::nullopt;
    std::vector<Entity> parts;
    parts.reserve(geometries->size());
    for (const Geometry& g : *geometries) {
        Entity part = entity;
        part.geometry = g;
        parts.push_back(std::move(part));
    }
    return parts;
}

Task<void> explodeCommand(Editor& ed) {
    Task<std::vector<std::int64_t>> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const std::vector<std::int64_t> ids = co_await std::move(selecting);

    int exploded = 0;
    int refused = 0;
    for (std::int64_t id : ids) {
        const std::optional<Entity> entity = ed.doc().entity(id);
        const auto parts = entity ? explodeEntity(*entity, ed.doc()) : std::nullopt;
        if (!parts || parts->empty()) {
            ++refused;
            continue;
        }
        ed.editDoc([id](ZorvaDocument& d) { d.remove({id}); });
        for (const Entity& part : *parts) ed.editDoc([&](ZorvaDocument& d) { d.add(part); });
        ++exploded;
    }
    ed.setSelection({});
    std::string line = std::to_string(exploded) + " object(s) exploded";
    line += refused == 0 ? "." : ", " + std::to_string(refused) + " could not be exploded.";
    ed.print(line);
}

}  // namespace zorva::ModifyCommands
