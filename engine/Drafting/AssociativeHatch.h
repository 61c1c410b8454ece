#pragma once
// The link of an associative hatch to the objects that bound it, kept in the
// hatch's props: "hatchBoundary" (the boundary ids, decimal, joined by ","),
// "hatchAssoc", "hatchSeed" and "hatchSig".

#include <cstdint>
#include <vector>

namespace zorva {
struct Entity;
}

namespace zorva::AssociativeHatch {

// The boundary ids in order; empty or non-numeric parts are skipped, and a
// hatch without the prop has none.
std::vector<std::int64_t> ids(const Entity& hatch);

// Makes the hatch an ordinary one: the four association props are removed.
void detach(Entity& hatch);

}  // namespace zorva::AssociativeHatch
