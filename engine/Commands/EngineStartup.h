#pragma once

namespace zorva::EngineStartup {

// Connects the services that lower layers reach through hook tables: the
// input parser, system variables, picking and point modifiers into the
// editor, and the plan representation into the geometry kernel. Programs call
// it once before making an editor; calling it again does nothing.
void install();

}  // namespace zorva::EngineStartup
