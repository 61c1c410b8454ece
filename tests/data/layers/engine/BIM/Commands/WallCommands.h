#pragma once
#include "engine/BIM/Mesh.h"
#include "engine/Commands/CommandDef.h"
#include "engine/IO/DocumentIO.h"
