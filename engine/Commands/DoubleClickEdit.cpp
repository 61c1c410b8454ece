#include "engine/Commands/DoubleClickEdit.h"

#include "engine/Commands/AssociativeArrays.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json/value.hpp>

#include <vector>

namespace zorva::DoubleClickEdit {

namespace {

// The block open in the block editor (BEDITBLOCK) or edited in place
// (REFEDITBLOCK): while one is, a block reference shows its properties
// rather than opening another block.
bool editingABlock(const ZorvaDocument& doc) {
    return doc.variable("BEDITBLOCK").has_value() || doc.variable("REFEDITBLOCK").has_value();
}

// The names of the external references listed in XREFS, a JSON array of
// records with at least the texts "name" and "path". As the reference list
// itself reads it, one bad record makes the whole list empty.
std::vector<std::string> xrefNames(const ZorvaDocument& doc) {
    const auto text = doc.variable("XREFS");
    if (!text) return {};
    boost::json::value root;
    try {
        root = Json::parse(*text);
    } catch (const std::exception&) {
        return {};
    }
    const auto* list = root.if_array();
    if (!list) return {};
    std::vector<std::string> names;
    for (const auto& item : *list) {
        const auto* record = item.if_object();
        if (!record) return {};
        const auto* name = record->if_contains("name");
        const auto* path = record->if_contains("path");
        if (!name || !name->is_string() || !path || !path->is_string()) return {};
        for (const char* flag : {"overlay", "loaded"})
            if (const auto* v = record->if_contains(flag); v && !v->is_null() && !v->is_bool()) return {};
        if (const auto* v = record->if_contains("loadedModified"); v && !v->is_null() && !v->is_number()) return {};
        names.emplace_back(name->get_string());
    }
    return names;
}

bool isXref(const std::string& block, const ZorvaDocument& doc) {
    for (const std::string& name : xrefNames(doc))
        if (TextCase::equalIgnoringCase(name, block)) return true;
    return false;
}

std::string withID(const char* command, std::int64_t id) { return std::string(command) + " #" + std::to_string(id); }

std::string forInsert(const InsertGeom& insert, std::int64_t id, const ZorvaDocument& doc) {
    if (isXref(insert.block, doc)) return withID("REFEDIT", id);
    if (!insert.attributes.empty()) return withID("ATTEDIT", id);
    if (insert.block.find(' ') != std::string::npos) return "BEDIT \"" + insert.block + "\"";
    return "BEDIT " + insert.block;
}

}  // namespace

bool doubleClickEditing(const Editor& editor) {
    const auto value = editor.doc().variable("DBLCLKEDIT");
    return !value || (TextCase::upper(*value) != "OFF" && *value != "0");
}

std::optional<std::string> doubleClickCommand(const Editor& editor, std::int64_t id) {
    if (!doubleClickEditing(editor)) return std::nullopt;
    const ZorvaDocument& doc = editor.doc();
    if (doc.elementIndex(id)) return "PROPERTIES";
    const auto index = doc.entityIndex(id);
    if (!index) return std::nullopt;
    const Entity& entity = doc.entities[*index];
    using Kind = Geometry::Kind;
    const Kind kind = entity.geometry.kind();
    if (kind == Kind::insert && editingABlock(doc)) return "PROPERTIES";
    if (entity.props.count("arrayParams") || BIMArrays::bimArrayName(doc, id)) return withID("ARRAYEDIT", id);
    switch (kind) {
    case Kind::polyline: return withID("PEDIT", id);
    case Kind::spline: return withID("SPLINEDIT", id);
    case Kind::text:
    case Kind::dimension:
    case Kind::leader: return withID("TEXTEDIT", id);
    case Kind::hatch: return withID("HATCHEDIT", id);
    case Kind::table: return withID("TABLEEDIT", id);
    case Kind::insert: return forInsert(*entity.geometry.as<InsertGeom>(), id, doc);
    case Kind::point:
    case Kind::line:
    case Kind::circle:
    case Kind::arc:
    case Kind::ellipse:
    case Kind::image:
    case Kind::solid: break;
    }
    return "PROPERTIES";
}

}  // namespace zorva::DoubleClickEdit
