#pragma once
#include "engine/Geometry/GeometryOps.h"
#include "engine/BIM/Commands/WallCommands.h"
