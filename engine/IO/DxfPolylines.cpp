// Polylines in their two DXF forms: the lightweight LWPOLYLINE with its
// vertices as repeated groups, and the older POLYLINE followed by VERTEX
// records, which also carries 3D polylines, polygon meshes (read as one open
// line through the grid) and polyface meshes (read as triangle meshes).

#include "engine/IO/DxfReaderState.h"
#include "engine/Model/Solid.h"

#include <cstdlib>

namespace zorva::DXFReader {

namespace {

void dxfMirrorVertices(std::vector<PolyVertex>& vertices) {
    for (PolyVertex& v : vertices) {
        v.p.x = -v.p.x;
        v.bulge = -v.bulge;
    }
}

std::optional<Geometry> dxfPolyface(std::span<const DXFRecord> vertices) {
    SolidGeom mesh;
    mesh.kind = SolidGeom::Kind::mesh;
    mesh.origin = {0, 0, 0};
    mesh.size = {1, 1, 1};
    std::vector<std::int64_t> indices;
    for (const DXFRecord& v : vertices) {
        const DXFPair* flagPair = v.first(70);
        if (!flagPair) continue;
        const std::int64_t flags = flagPair->asInt();
        if (flags & 64) {
            mesh.meshVertices.push_back({v.d(10).value_or(0.0), v.d(20).value_or(0.0), v.d(30).value_or(0.0)});
        } else if (flags & 128) {
            // Positions count from 1; a minus sign marks an invisible edge.
            std::vector<std::int64_t> face;
            for (std::int64_t code : {71, 72, 73, 74}) {
                const DXFPair* p = v.first(code);
                if (!p) continue;
                const std::int64_t n = p->asInt();
                if (n == 0 || n < -1'000'000 || n > 1'000'000) continue;
                const std::int64_t index = std::llabs(n) - 1;
                if (index <= 999'999) face.push_back(index);
            }
            if (face.size() > 2) indices.insert(indices.end(), {face[0], face[1], face[2]});
            if (face.size() == 4) indices.insert(indices.end(), {face[0], face[2], face[3]});
        }
    }
    const auto positions = static_cast<std::int64_t>(mesh.meshVertices.size());
    for (std::int64_t index : indices)
        if (index < positions) mesh.meshTriangles.push_back(index);
    mesh.meshTriangles.resize(mesh.meshTriangles.size() / 3 * 3);
    if (mesh.meshVertices.empty() || mesh.meshTriangles.size() <= 2) return std::nullopt;
    return Geometry(std::move(mesh));
}

}  // namespace

std::optional<Geometry> Reader::lwpolyline(const DXFRecord& record) {
    PolylineGeom p;
    for (const DXFPair& pair : record.pairs) {
        if (pair.code == 10)
            p.vertices.push_back({{dxfReal(pair.value()).value_or(0.0), 0}, 0});
        else if (pair.code == 20 && !p.vertices.empty())
            p.vertices.back().p.y = dxfReal(pair.value()).value_or(0.0);
        else if (pair.code == 42 && !p.vertices.empty())
            p.vertices.back().bulge = dxfReal(pair.value()).value_or(0.0);
    }
    if (dxfMirrored(record)) dxfMirrorVertices(p.vertices);
    if (p.vertices.empty()) return std::nullopt;
    p.closed = record.integer(70) & 1;
    // The bulge of a vertex bends the piece to the next one; an open end has none.
    if (!p.closed) p.vertices.back().bulge = 0;
    p.width = record.d(43).value_or(0.0);
    return p;
}

std::optional<Geometry> Reader::polyline(const DXFRecord& record, std::span<const DXFRecord> vertices) {
    const std::int64_t flags = record.integer(70);
    if (flags & 64) return dxfPolyface(vertices);
    if (flags & 16) {
        std::vector<Vec2> points;
        for (const DXFRecord& v : vertices)
            if (v.has(10)) points.push_back({v.d(10).value_or(0.0), v.d(20).value_or(0.0)});
        if (points.size() < 2) return std::nullopt;
        return PolylineGeom::fromPoints(points, false);
    }
    PolylineGeom p;
    for (const DXFRecord& v : vertices) {
        if (v.integer(70) & 16) continue;  // a spline frame control point
        const Vec2 at = v.has(10) ? Vec2{v.d(10).value_or(0.0), v.d(20).value_or(0.0)} : Vec2{};
        p.vertices.push_back({at, v.d(42).value_or(0.0)});
    }
    if (dxfMirrored(record) && !(flags & 8)) dxfMirrorVertices(p.vertices);
    if (p.vertices.empty()) return std::nullopt;
    p.closed = flags & 1;
    if (!p.closed) p.vertices.back().bulge = 0;
    p.width = record.d(40).value_or(0.0);
    return p;
}

}  // namespace zorva::DXFReader
