#include "engine/BIM/Mesh.h"
#include "engine/Render/DrawList.h"
