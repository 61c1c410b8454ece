// Comparing two versions of a drawing.
//
// Pairing by id is one hash index per document and object kind. What id
// pairing leaves over ("candidates") may pair by geometry: each new candidate
// takes the first old candidate, in document order, whose geometry is exactly
// equal and whose layer (entities) or level (elements) is equal. The old
// candidates sit in buckets keyed by a hash of what must be equal, each
// bucket in document order, so the first match of a bucket is the first
// match overall and the whole pass stays linear.

#include "engine/IO/DocumentCompare.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/CSVText.h"
#include "engine/Math/Hash.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

namespace zorva {

namespace {

const char* const kEntityObject = "entity";
const char* const kElementObject = "element";

int changeRank(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::removed: return 0;
        case ChangeKind::added: return 1;
        case ChangeKind::modified: return 2;
        case ChangeKind::unchanged: return 3;
    }
    return 3;
}

// First object of each id, in document order.
template <class List>
std::unordered_map<std::int64_t, std::size_t> firstByID(const List& objects) {
    std::unordered_map<std::int64_t, std::size_t> index;
    index.reserve(objects.size());
    std::size_t i = 0;
    for (const auto& object : objects) index.emplace(object.id, i++);
    return index;
}

// An opening pairs with another whatever wall hosts it: the host's id may
// have changed with the wall.
BIMGeometry withoutHost(const BIMGeometry& geometry) {
    BIMGeometry copy = geometry;
    if (auto* opening = std::get_if<OpeningGeom>(&copy.value)) opening->hostWall = 0;
    return copy;
}

std::uint64_t entityPairingKey(const Entity& e) {
    Hasher h;
    hashAppend(h, e.geometry);
    hashAppend(h, e.layer);
    return h.value();
}

std::uint64_t elementPairingKey(const BIMElement& e) {
    Hasher h;
    hashAppend(h, withoutHost(e.geometry));
    hashAppend(h, e.level);
    return h.value();
}

bool entitiesPair(const Entity& older, const Entity& newer) {
    return older.geometry == newer.geometry && older.layer == newer.layer;
}

bool elementsPair(const BIMElement& older, const BIMElement& newer) {
    if (older.level != newer.level) return false;
    const bool openings = std::holds_alternative<OpeningGeom>(older.geometry.value) &&
                          std::holds_alternative<OpeningGeom>(newer.geometry.value);
    return openings ? withoutHost(older.geometry) == withoutHost(newer.geometry) : older.geometry == newer.geometry;
}

BBox2 objectBounds(const Entity& e, const ZorvaDocument& doc) { return GeometryOps::bounds(e.geometry, &doc); }
BBox2 objectBounds(const BIMElement& e, const ZorvaDocument& doc) { return PlanRepresentation::bounds(e, doc); }

std::vector<std::string> fieldsOf(const Entity& a, const Entity& b) { return DocumentCompare::entityFields(a, b); }
std::vector<std::string> fieldsOf(const BIMElement& a, const BIMElement& b) {
    return DocumentCompare::elementFields(a, b);
}

std::uint64_t pairingKey(const Entity& e) { return entityPairingKey(e); }
std::uint64_t pairingKey(const BIMElement& e) { return elementPairingKey(e); }
bool geometryPairs(const Entity& a, const Entity& b) { return entitiesPair(a, b); }
bool geometryPairs(const BIMElement& a, const BIMElement& b) { return elementsPair(a, b); }

std::optional<std::int64_t> levelOf(const Entity&) { return std::nullopt; }
std::optional<std::int64_t> levelOf(const BIMElement& e) { return e.level; }

// The names geometric pairing already saw equal.
bool pairedByGeometry(const Entity&, const std::string& field) { return field == "geometry" || field == "layer"; }
bool pairedByGeometry(const BIMElement&, const std::string& field) { return field == "geometry" || field == "level"; }

template <class T>
DocumentChange changeOf(ChangeKind kind, const T& object, const ZorvaDocument& doc, const char* objectWord) {
    DocumentChange c;
    c.kind = kind;
    c.id = object.id;
    c.object = objectWord;
    c.type = object.typeName();
    c.layer = object.layer;
    c.level = levelOf(object);
    c.bounds = objectBounds(object, doc);
    return c;
}

// Steps for one object kind: pairs by id, then (when asked) by geometry, then
// the added and removed objects left over, appended to `changes`.
template <class List>
void compareObjects(const List& olderObjects, const List& newerObjects, const ZorvaDocument& older,
                    const ZorvaDocument& newer, bool matchGeometry, const char* object,
                    std::vector<DocumentChange>& changes) {
    const auto olderIndex = firstByID(olderObjects);
    const auto newerIndex = firstByID(newerObjects);
    std::vector<std::size_t> newCandidates;
    std::size_t i = 0;
    for (const auto& now : newerObjects) {
        auto it = olderIndex.find(now.id);
        if (it == olderIndex.end()) {
            newCandidates.push_back(i++);
            continue;
        }
        ++i;
        const auto& before = olderObjects[it->second];
        DocumentChange c = changeOf(ChangeKind::unchanged, now, newer, object);
        c.fields = fieldsOf(before, now);
        if (!c.fields.empty()) c.kind = ChangeKind::modified;
        if (std::find(c.fields.begin(), c.fields.end(), "geometry") != c.fields.end())
            c.bounds.add(objectBounds(before, older));
        changes.push_back(std::move(c));
    }
    std::vector<std::size_t> oldCandidates;
    i = 0;
    for (const auto& before : olderObjects) {
        if (!newerIndex.contains(before.id)) oldCandidates.push_back(i);
        ++i;
    }

    std::vector<bool> oldPaired(oldCandidates.size(), false);
    std::vector<std::size_t> unpairedNew;
    if (matchGeometry) {
        std::unordered_map<std::uint64_t, std::deque<std::size_t>> buckets;  // positions in oldCandidates
        for (std::size_t k = 0; k < oldCandidates.size(); ++k)
            buckets[pairingKey(olderObjects[oldCandidates[k]])].push_back(k);
        for (std::size_t n : newCandidates) {
            const auto& now = newerObjects[n];
            auto bucket = buckets.find(pairingKey(now));
            std::optional<std::size_t> partner;
            if (bucket != buckets.end()) {
                auto& queue = bucket->second;
                auto match = std::find_if(queue.begin(), queue.end(), [&](std::size_t k) {
                    return geometryPairs(olderObjects[oldCandidates[k]], now);
                });
                if (match != queue.end()) {
                    partner = *match;
                    queue.erase(match);
                }
            }
            if (!partner) {
                unpairedNew.push_back(n);
                continue;
            }
            oldPaired[*partner] = true;
            const auto& before = olderObjects[oldCandidates[*partner]];
            DocumentChange c = changeOf(ChangeKind::unchanged, now, newer, object);
            c.oldID = before.id;
            c.fields = {"id"};
            for (std::string& field : fieldsOf(before, now))
                if (!pairedByGeometry(now, field)) c.fields.push_back(std::move(field));
            if (c.fields.size() > 1) c.kind = ChangeKind::modified;
            changes.push_back(std::move(c));
        }
    } else {
        unpairedNew = std::move(newCandidates);
    }
    for (std::size_t n : unpairedNew) changes.push_back(changeOf(ChangeKind::added, newerObjects[n], newer, object));
    for (std::size_t k = 0; k < oldCandidates.size(); ++k)
        if (!oldPaired[k])
            changes.push_back(changeOf(ChangeKind::removed, olderObjects[oldCandidates[k]], older, object));
}

// Names of the rows of `from` that `in` lacks, ascending by character code.
template <class Table>
std::vector<std::string> namesMissing(const Table& from, const Table& in) {
    std::set<std::string> present;
    for (const auto& row : in) present.insert(row.name);
    std::set<std::string> missing;
    for (const auto& row : from)
        if (!present.contains(row.name)) missing.insert(row.name);
    return {missing.begin(), missing.end()};
}

}  // namespace

// ---- the field tables -----------------------------------------------------

namespace DocumentCompare {

std::vector<std::string> entityFields(const Entity& older, const Entity& newer) {
    std::vector<std::string> fields;
    if (!(older.geometry == newer.geometry)) fields.push_back("geometry");
    if (older.layer != newer.layer) fields.push_back("layer");
    if (!(older.color == newer.color)) fields.push_back("color");
    if (older.linetype != newer.linetype) fields.push_back("linetype");
    if (older.lineweight != newer.lineweight) fields.push_back("lineweight");
    // The handle a DXF file gave an object is no change of the drawing.
    auto withoutHandle = [](std::map<std::string, std::string> props) {
        props.erase("dxfHandle");
        return props;
    };
    if (withoutHandle(older.props) != withoutHandle(newer.props)) fields.push_back("props");
    return fields;
}

std::vector<std::string> elementFields(const BIMElement& older, const BIMElement& newer) {
    std::vector<std::string> fields;
    if (!(older.geometry == newer.geometry)) fields.push_back("geometry");
    if (older.level != newer.level) fields.push_back("level");
    if (older.layer != newer.layer) fields.push_back("layer");
    if (older.material != newer.material) fields.push_back("material");
    if (older.name != newer.name) fields.push_back("name");
    if (older.props != newer.props) fields.push_back("props");
    return fields;
}

DocumentDiff compare(const ZorvaDocument& older, const ZorvaDocument& newer, bool matchGeometry) {
    DocumentDiff diff;
    compareObjects(older.entities, newer.entities, older, newer, matchGeometry, kEntityObject, diff.changes);
    compareObjects(older.elements, newer.elements, older, newer, matchGeometry, kElementObject, diff.changes);
    std::stable_sort(diff.changes.begin(), diff.changes.end(), [](const DocumentChange& a, const DocumentChange& b) {
        if (changeRank(a.kind) != changeRank(b.kind)) return changeRank(a.kind) < changeRank(b.kind);
        if (a.object != b.object) return a.object < b.object;
        return a.id < b.id;
    });
    diff.layersAdded = namesMissing(newer.layers, older.layers);
    diff.layersRemoved = namesMissing(older.layers, newer.layers);
    diff.levelsAdded = namesMissing(newer.levels, older.levels);
    diff.levelsRemoved = namesMissing(older.levels, newer.levels);
    return diff;
}

}  // namespace DocumentCompare

// ---- the diff's views -------------------------------------------------------

std::size_t DocumentDiff::count(ChangeKind kind) const {
    return std::size_t(std::count_if(changes.begin(), changes.end(),
                                     [kind](const DocumentChange& c) { return c.kind == kind; }));
}

std::vector<DocumentChange> DocumentDiff::differences() const {
    std::vector<DocumentChange> out;
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(out),
                 [](const DocumentChange& c) { return c.kind != ChangeKind::unchanged; });
    return out;
}

bool DocumentDiff::isIdentical() const {
    return count(ChangeKind::unchanged) == changes.size() && layersAdded.empty() && layersRemoved.empty() &&
           levelsAdded.empty() && levelsRemoved.empty();
}

std::string DocumentDiff::report() const {
    std::string text = "Compare: " + std::to_string(count(ChangeKind::added)) + " added, " +
                       std::to_string(count(ChangeKind::removed)) + " removed, " +
                       std::to_string(count(ChangeKind::modified)) + " modified, " +
                       std::to_string(count(ChangeKind::unchanged)) + " unchanged";
    const std::pair<const char*, const std::vector<std::string>*> nameLists[] = {
        {"Layers added: ", &layersAdded},
        {"Layers removed: ", &layersRemoved},
        {"Levels added: ", &levelsAdded},
        {"Levels removed: ", &levelsRemoved},
    };
    for (const auto& [label, names] : nameLists)
        if (!names->empty()) text += "\n" + std::string(label) + joinTexts(*names, ", ");
    for (const DocumentChange& c : changes) {
        if (c.kind == ChangeKind::unchanged) continue;
        text += "\n  " + std::string(enumName(c.kind)) + " " + c.type + " #" + std::to_string(c.id);
        if (!c.fields.empty()) text += " (" + joinTexts(c.fields, ", ") + ")";
        text += " on " + c.layer;
    }
    return text;
}

std::vector<std::vector<std::string>> DocumentDiff::table() const {
    std::vector<std::vector<std::string>> rows = {{"change", "object", "type", "id", "old_id", "layer", "level", "fields"}};
    for (const DocumentChange& c : changes) {
        if (c.kind == ChangeKind::unchanged) continue;
        rows.push_back({std::string(enumName(c.kind)), c.object, c.type, std::to_string(c.id),
                        c.oldID ? std::to_string(*c.oldID) : "", c.layer, c.level ? std::to_string(*c.level) : "",
                        joinTexts(c.fields, " ")});
    }
    return rows;
}

std::string DocumentDiff::csv() const { return CSVText::make(table()); }

}  // namespace zorva
