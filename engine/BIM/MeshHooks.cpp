#include "engine/BIM/MeshHooks.h"

namespace zorva::MeshServices {

MeshHooks& hooks() {
    static MeshHooks table;
    return table;
}

}  // namespace zorva::MeshServices
