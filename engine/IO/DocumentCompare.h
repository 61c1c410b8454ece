#pragma once
// Two versions of one drawing compared object by object: every entity and
// building element of the newer document gives one change, and so does every
// object of the older one that has no counterpart. Objects pair by id; with
// geometric matching on, objects left over also pair when their geometry (and
// layer, or level) is exactly equal, so a deleted and redrawn object reads as
// unchanged with its former id. Layers and levels compare by name.
//
// A pure function of two document values: it never fails and keeps no state.

#include "engine/IO/ChangeKind.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct BIMElement;
struct Entity;
struct ZorvaDocument;

// What happened to one object.
struct DocumentChange {
    ChangeKind kind = ChangeKind::unchanged;
    std::int64_t id = 0;                 // newer side; the older id for a removed object
    std::optional<std::int64_t> oldID;   // only when paired by geometry
    std::string object;                  // "entity" or "element"
    std::string type;                    // kind word of the object
    std::string layer;
    std::optional<std::int64_t> level;   // elements only
    std::vector<std::string> fields;     // names of the fields that differ
    BBox2 bounds;                        // plan bounds (empty by default); both versions' when the geometry moved

    friend bool operator==(const DocumentChange&, const DocumentChange&) = default;
};

struct DocumentDiff {
    // Removed, added, modified, unchanged; then "element" before "entity";
    // then by id.
    std::vector<DocumentChange> changes;
    std::vector<std::string> layersAdded;
    std::vector<std::string> layersRemoved;
    std::vector<std::string> levelsAdded;
    std::vector<std::string> levelsRemoved;

    std::size_t count(ChangeKind kind) const;
    // The changes that are not `unchanged`, in order.
    std::vector<DocumentChange> differences() const;
    bool isIdentical() const;
    // "Compare: 1 added, 0 removed, ..." then one line per difference; no
    // line break at the end.
    std::string report() const;
    // Header row first, then one row per difference.
    std::vector<std::vector<std::string>> table() const;
    std::string csv() const;

    friend bool operator==(const DocumentDiff&, const DocumentDiff&) = default;
};

namespace DocumentCompare {

DocumentDiff compare(const ZorvaDocument& older, const ZorvaDocument& newer, bool matchGeometry);
// "geometry", "layer", "color", "linetype", "lineweight", "props" (without
// "dxfHandle"), in that order, for the fields that differ. Exact comparisons.
std::vector<std::string> entityFields(const Entity& older, const Entity& newer);
// "geometry", "level", "layer", "material", "name", "props".
std::vector<std::string> elementFields(const BIMElement& older, const BIMElement& newer);

}  // namespace DocumentCompare
}  // namespace zorva
