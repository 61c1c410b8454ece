// libFuzzer target: arbitrary bytes as triangle soups, indexed meshes and
// contour segments for the solid kernel. The first byte picks the operation
// (weld, the boolean, repair, decimation, contour chaining); coordinates are
// 16-bit integers scaled by a second byte's power of ten, and a third byte
// may poison corners with NaN or huge values. No crash, hang or runaway
// memory; indices of new results stay inside their vertex lists.

#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/Terrain.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void solidFuzzCheck(const zorva::IndexedMesh& m) {
    for (std::int64_t i : m.triangles)
        if (i < 0 || std::uint64_t(i) >= m.vertices.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    if (size < 3) return 0;
    const int op = data[0] % 5;
    const double scale = std::pow(10.0, int(data[1] % 24) - 12);
    const std::uint8_t poison = data[2];
    std::size_t i = 3;
    std::vector<std::int16_t> raws;
    auto next = [&](double& v) {
        if (i + 2 > size) return false;
        std::int16_t raw = 0;
        std::memcpy(&raw, data + i, 2);
        i += 2;
        raws.push_back(raw);
        v = raw * scale;
        if (poison == 1 && raw == 7) v = std::numeric_limits<double>::quiet_NaN();
        if (poison == 2 && raw == 7) v = 1e300;
        return true;
    };
    std::vector<Vec3> points;
    double x = 0, y = 0, z = 0;
    while (points.size() < 3000 && next(x) && next(y) && next(z)) points.push_back({x, y, z});
    TriangleSoup soup;
    for (std::size_t k = 0; k + 2 < points.size(); k += 3) soup.push_back({points[k], points[k + 1], points[k + 2]});
    // Indices from the coordinates' low bits, some out of range on purpose.
    std::vector<std::int64_t> indices;
    for (std::size_t k = 0; k < points.size(); ++k) indices.push_back(std::int64_t(raws[3 * k] & 63) - 2);
    switch (op) {
    case 0: solidFuzzCheck(MeshTools::weld(soup, scale)); break;
    case 1: {
        const std::size_t half = soup.size() / 2;
        const TriangleSoup a(soup.begin(), soup.begin() + std::ptrdiff_t(half)), b(soup.begin() + std::ptrdiff_t(half), soup.end());
        (void)CSG::apply(CSG::Operation(poison % 3), a, b);
        break;
    }
    case 2: {
        const auto r = MeshTools::repair(points, indices, scale, poison % 2 == 0);
        solidFuzzCheck({r.vertices, r.triangles});
        break;
    }
    case 3: {
        // The input comes back unchanged, bad indices and all, when no
        // clustering is acceptable; a clustered result must be sound.
        const IndexedMesh out = MeshTools::decimate(points, indices, double(poison) / 255);
        if (out.triangles != indices || out.vertices.size() != points.size()) solidFuzzCheck(out);
        break;
    }
    default: {
        std::vector<Terrain::Segment> segments;
        for (std::size_t k = 0; k + 1 < points.size(); k += 2) segments.push_back({points[k].xy(), points[k + 1].xy()});
        (void)Terrain::chain(segments);
        break;
    }
    }
    return 0;
}
