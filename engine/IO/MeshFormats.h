#pragma once
// The mesh file formats in the file tables: the "obj", "stl", "glb" and
// "gltf" rows of the document writer, the "3mf" row of the export dispatch
// and the "gltf" (with "glb"), "obj", "stl" and "3mf" rows of the import
// dispatch; the scene formats' rows ("usd", "usda", "usdz" both ways); and
// the MESHIMPORT command.

#include "engine/Commands/CommandDef.h"

namespace zorva::MeshFormats {

// Fills the rows above; called once by EngineStartup.
void install();

// MESHIMPORT and its aliases.
CommandDef meshImportCommand();

}  // namespace zorva::MeshFormats
