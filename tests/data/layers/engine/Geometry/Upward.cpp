#include "engine/Geometry/Snap.h"
#include "engine/Commands/Editor.h"
#include <vector>
