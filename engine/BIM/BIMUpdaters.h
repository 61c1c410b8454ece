#pragma once
// The document with every associative updater applied, as the model views
// and the mesh builder see it. The updater chain plugs in through the mesh
// hooks (MeshHooks::regenerated); without it the document is its own
// regenerated form.

namespace zorva {

struct ZorvaDocument;

namespace BIMUpdaters {

ZorvaDocument regenerated(const ZorvaDocument& doc);

}  // namespace BIMUpdaters
}  // namespace zorva
