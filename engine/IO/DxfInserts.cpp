// Block references, which expand into one insert per copy of their column
// and row array, and the corners of 3D faces (whose runs the entity walk
// gathers into meshes).

#include "engine/IO/DxfReaderState.h"

#include <algorithm>
#include <cmath>

namespace zorva::DXFReader {

std::vector<Vec3> Reader::face3(const DXFRecord& record) {
    std::vector<Vec3> corners;
    for (std::int64_t k = 0; k < 4; ++k) {
        const DXFPair* x = record.first(10 + k);
        const DXFPair* y = record.first(20 + k);
        if (!x || !y) continue;
        corners.push_back({dxfReal(x->value()).value_or(0.0), dxfReal(y->value()).value_or(0.0), record.d(30 + k).value_or(0.0)});
    }
    if (corners.size() == 4) {
        const Vec3 a = corners[2], b = corners[3];
        if (std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) <= 1e-12) corners.pop_back();
    }
    return corners;
}

std::vector<Geometry> Reader::inserts(const DXFRecord& record, const std::map<std::string, std::string>& attributes) {
    const DXFPair* blockPair = record.first(2);
    const std::string block = blockPair ? std::string(dxfTrim(blockPair->value())) : std::string();
    if (block.empty()) return {};
    Vec2 position = record.v2(10).value_or(Vec2{});
    auto scaleOf = [&](std::int64_t code) {
        const double s = record.d(code).value_or(1.0);
        return s == 0 ? 1.0 : s;  // a zero scale cannot be stored
    };
    double sx = scaleOf(41), sy = scaleOf(42);
    double rotation = record.d(50).value_or(0.0) * kDxfDegrees;
    if (dxfMirrored(record)) {
        sx = -sx;
        position.x = -position.x;
        rotation = -rotation;
    }
    auto countOf = [&](std::int64_t code) {
        const std::int64_t n = record.integer(code, 1);
        return n < 2 ? std::int64_t{1} : std::min<std::int64_t>(n, 1000);
    };
    const std::int64_t columns = countOf(70), rows = countOf(71);
    const double cs = record.d(44).value_or(0.0), rs = record.d(45).value_or(0.0);
    // Every copy is an object, and so is every attribute it carries.
    if (columns * rows > 1) spend(static_cast<std::size_t>(columns * rows) * (1 + attributes.size()));
    const double c = std::cos(rotation), s = std::sin(rotation);
    std::vector<Geometry> out;
    out.reserve(static_cast<std::size_t>(columns * rows));
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t k = 0; k < columns; ++k) {
            const double along = static_cast<double>(k) * cs, up = static_cast<double>(r) * rs;
            out.push_back(InsertGeom{block, {position.x + along * c - up * s, position.y + along * s + up * c},
                                     {sx, sy}, rotation, attributes});
        }
    return out;
}

}  // namespace zorva::DXFReader
