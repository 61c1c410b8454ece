#include "engine/BIM/BIMUpdaters.h"

#include "engine/BIM/MeshHooks.h"
#include "engine/Model/Document.h"

namespace zorva::BIMUpdaters {

ZorvaDocument regenerated(const ZorvaDocument& doc) {
    if (const auto& hook = MeshServices::hooks().regenerated) return hook(doc);
    return doc;
}

}  // namespace zorva::BIMUpdaters
