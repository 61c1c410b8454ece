#pragma once
// A reproducible R2018 ASCII DXF drawing for the reading benchmarks, written
// the way the common CAD programs write one (handles, owners, subclass
// markers, a layout dictionary), so another reader takes it as a real file.
//
// Model-space mix: 50 % LINE, 15 % LWPOLYLINE of 4 to 20 vertices, 10 %
// CIRCLE, 10 % ARC, 10 % TEXT, 5 % INSERT of 6 small blocks, over 20 layers.
// 100,000 entities make about 18.7 MB.

#include <cstdint>
#include <string>

namespace zorva::DxfBenchFile {

// The same text for the same count and seed, on every machine.
std::string write(int entityCount, std::uint32_t seed = 20);

}  // namespace zorva::DxfBenchFile
