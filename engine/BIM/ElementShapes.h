#pragma once
// Plugs the element shapes (shaped walls, wall plies, the straight
// skeleton...) into the mesh builder's hook table. Start-up calls it once,
// before any thread meshes; calling it again changes nothing.

namespace zorva::ElementShapes {

void install();

}  // namespace zorva::ElementShapes
