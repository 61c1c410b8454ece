#pragma once
// Assemblies: named aggregations of elements, kept as the "assembly" prop of
// each member. While ISOLATEASSEMBLY names one, only its members are shown.

namespace zorva {

struct BIMElement;
struct ZorvaDocument;

namespace Assemblies {

// True when no assembly is isolated; else whether the element's (for an
// opening, its host's) "assembly" prop names the isolated one, ignoring case.
bool shown(const BIMElement& element, const ZorvaDocument& doc);

}  // namespace Assemblies
}  // namespace zorva
