#include "engine/BIM/Assemblies.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

namespace zorva::Assemblies {

bool shown(const BIMElement& element, const ZorvaDocument& doc) {
    const auto isolated = doc.variable("ISOLATEASSEMBLY");
    if (!isolated || isolated->empty()) return true;
    const BIMElement* owner = &element;
    std::optional<BIMElement> host;
    if (const auto* o = std::get_if<OpeningGeom>(&element.geometry.value)) {
        host = doc.element(o->hostWall);
        if (!host) return false;
        owner = &*host;
    }
    auto it = owner->props.find("assembly");
    return it != owner->props.end() && TextCase::equalIgnoringCase(it->second, *isolated);
}

}  // namespace zorva::Assemblies
