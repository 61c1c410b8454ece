// libFuzzer target for the IFC writer: the bytes drive a generated drawing
// (element kinds, coordinates from 16-bit values at a chosen scale, some NaN,
// infinite or huge; names and props of raw bytes, invalid UTF-8 included;
// openings with and without hosts; meshes with stray indices), written in
// every schema. Every file must pass the syntax check of the tests.

#include "tests/IO/IfcTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct IfcFuzzBytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    double number() {
        const std::uint8_t kind = byte();
        const auto raw = static_cast<std::int16_t>(byte() | (byte() << 8));
        switch (kind % 16) {
            case 0: return NAN;
            case 1: return INFINITY;
            case 2: return 1e300 * raw;
            case 3: return raw * 1e-7;
            default: return raw * 10.0;
        }
    }
    zorva::Vec2 point() { return {number(), number()}; }
    std::string text() {
        std::string t;
        for (std::uint8_t n = byte() % 12; n > 0; --n) t += static_cast<char>(byte());
        return t;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    IfcFuzzBytes in{data, size};
    ZorvaDocument doc;
    doc.levels.mut().clear();
    doc.elements = {};
    doc.info.latitude = in.number();
    doc.info.longitude = in.number();
    doc.info.name = in.text();
    std::vector<MeshGroup> meshes;
    for (std::int64_t id = 1; id <= 40 && in.at < size; ++id) {
        BIMElement e;
        e.id = id;
        e.level = in.byte() % 3;
        e.name = in.text();
        if (in.byte() % 2) e.props[in.text()] = in.text();
        if (in.byte() % 2) e.material = "Concrete";
        switch (in.byte() % 8) {
            case 0: {
                WallGeom w;
                w.start = in.point();
                w.end = in.point();
                w.thickness = in.number();
                w.height = in.number();
                w.bulge = in.byte() % 2 ? 0 : in.number();
                e.geometry = w;
                break;
            }
            case 1: {
                OpeningGeom o;
                o.kind = static_cast<OpeningKind>(in.byte() % 3);
                o.hostWall = in.byte() % 45;
                o.offset = in.number();
                o.width = in.number();
                o.height = in.number();
                o.sill = in.number();
                e.geometry = o;
                break;
            }
            case 2: {
                SlabGeom s;
                for (int n = in.byte() % 6; n > 0; --n) s.boundary.push_back(in.point());
                s.thickness = in.number();
                s.slope = in.number();
                s.slopeDirection = in.number();
                e.geometry = s;
                break;
            }
            case 3: {
                ColumnGeom c;
                c.position = in.point();
                c.width = in.number();
                c.round = in.byte() % 2;
                c.rotation = in.number();
                e.geometry = c;
                break;
            }
            case 4: {
                BeamGeom b;
                b.start = in.point();
                b.end = in.point();
                e.geometry = b;
                break;
            }
            case 5: {
                SpaceGeom s;
                for (int n = in.byte() % 6; n > 0; --n) s.boundary.push_back(in.point());
                s.number = in.text();
                e.geometry = s;
                break;
            }
            case 6: {
                RailingGeom r;
                for (int n = in.byte() % 4; n > 0; --n) r.path.push_back(in.point());
                e.geometry = r;
                break;
            }
            default: {
                ComponentGeom c;
                c.category = in.text();
                c.position = in.point();
                c.size = {in.number(), in.number(), in.number()};
                e.geometry = c;
                Mesh mesh;
                for (int n = in.byte() % 8; n > 0; --n) mesh.positions.push_back({in.number(), in.number(), in.number()});
                for (int n = in.byte() % 16; n > 0; --n) mesh.indices.push_back(in.byte() % 10);
                meshes.emplace_back(id, "component", "Concrete", mesh, std::vector<std::vector<Vec3>>{});
            }
        }
        doc.elements.push_back(e);
    }
    for (auto schema : {IFCExportOptions::Schema::ifc2x3, IFCExportOptions::Schema::ifc4,
                        IFCExportOptions::Schema::ifc4x3}) {
        IFCBuilder builder(doc, meshes);
        builder.options.schema = schema;
        builder.clock = [] { return std::int64_t(0); };
        const auto problems = zorva::testing::ifcFileProblems(builder.build());
        if (!problems.empty()) {
            std::fprintf(stderr, "%s\n", problems.front().c_str());
            std::abort();
        }
    }
    return 0;
}
