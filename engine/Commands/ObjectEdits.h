#pragma once
// Creating drafting entities with the drawing's current properties, the
// rubber-band preview of a transform, and transforming or copying objects
// while keeping what hangs on them consistent: hatch origins and gradient
// angles, associative hatch boundaries, openings and their host walls, and
// the hand of openings under a mirror.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva::ObjectEdits {

// A new entity on the layer (the current layer when absent, created when
// missing) with the colour, line type, weight, line-type scale and
// transparency of CECOLOR, CELTYPE, CELWEIGHT, CELTSCALE and CETRANSPARENCY.
// One document change; returns the new id.
std::int64_t addEntity(Editor& editor, Geometry geometry, std::optional<std::string> layer);
// The entity addEntity would add, before it is given an id.
Entity withCurrentProperties(const ZorvaDocument& doc, Geometry geometry, std::optional<std::string> layer);

// What to draw while a transform is chosen: the first 400 objects, entities
// transformed, elements as their transformed outlines.
std::vector<Geometry> transformedPreview(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids,
                                         const Transform2D& t);

// Transforms the objects in place or as copies; returns the ids changed or
// made: entities, then elements, then openings, each in the given order.
// Unknown ids are skipped. Copying a wall also copies the openings it hosts.
std::vector<std::int64_t> transformObjects(ZorvaDocument& doc, const std::vector<std::int64_t>& ids,
                                           const Transform2D& t, bool copy);
// The same on the editor's document, stored back in one change.
std::vector<std::int64_t> transformObjects(Editor& editor, const std::vector<std::int64_t>& ids, const Transform2D& t,
                                           bool copy);

}  // namespace zorva::ObjectEdits
