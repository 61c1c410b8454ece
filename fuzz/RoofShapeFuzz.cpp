// libFuzzer target: arbitrary bytes as roof outlines and shape points. The
// straight skeleton and the shape-point surface must return, without a
// crash or a hang, faces whose corners are finite.

#include "engine/BIM/Round7Shapes.h"
#include "engine/BIM/StraightSkeleton.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    // The first byte splits the rest into outline points and shape points;
    // coordinates are 16-bit integers so outlines stay within reach.
    if (size < 1) return 0;
    const std::size_t split = data[0];
    std::vector<Vec2> outline;
    std::vector<Vec3> points;
    std::size_t i = 1;
    auto next = [&](double& v) {
        if (i + 2 > size) return false;
        std::int16_t raw = 0;
        std::memcpy(&raw, data + i, 2);
        i += 2;
        v = raw;
        return true;
    };
    double x = 0, y = 0, z = 0;
    while (outline.size() < split && next(x) && next(y)) outline.push_back({x, y});
    while (next(x) && next(y) && next(z)) points.push_back({x, y, z});
    for (const auto& face : StraightSkeleton::faces(outline))
        for (Vec2 p : face.poly)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    for (const auto& face : Round7Shapes::tinFaces(outline, points))
        if (!std::isfinite(face.c)) std::abort();
    return 0;
}
