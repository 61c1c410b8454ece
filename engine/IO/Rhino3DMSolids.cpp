// B-rep and extrusion records of 3DM files: the parts the tessellation needs
// (2D trimming curves, face surfaces, trims, loops, faces, render meshes; an
// extrusion's profile, path and caps). Damage to one trimming curve, surface
// or render mesh leaves a gap at its index instead of losing the solid.

#include "engine/IO/Rhino3DMParse.h"

namespace zorva::Rhino3DMParser {

namespace {

constexpr const char* kR3MeshClassForBrep = "4ED7D4E4-E947-11D3-BFE5-0010830122F0";

// The body of one B-rep array chunk, after its version byte and checked
// count; a chunk without a body is an empty array.
template <class OnElement>
void r3BrepArray(R3Reader& r, OnElement&& onElement) {
    R3Chunk c = r.chunk();
    if (!c.body) return;
    R3Reader& body = *c.body;
    body.skip(1);
    const std::int32_t n = body.i32();
    // Every element takes at least one byte.
    if (n < 0 || static_cast<std::size_t>(n) > body.remaining()) throw Rhino3DMError("Bad B-rep array.");
    for (std::int32_t i = 0; i < n; ++i) onElement(body, static_cast<std::size_t>(n));
}

}  // namespace

R3Brep brep(R3Reader& r) {
    const std::uint8_t version = r.byte();
    if ((version >> 4) != 3)
        throw Rhino3DMError("Unsupported B-rep version " + std::to_string(version >> 4) + "." +
                            std::to_string(version & 0x0F) + ".");
    R3Brep b;
    r3BrepArray(r, [&](R3Reader& body, std::size_t n) {
        if (b.c2.capacity() < n) b.c2.reserve(n);
        if (body.u32() == 0) {
            b.c2.emplace_back();
            return;
        }
        try {
            auto cls = classChunk(body);
            b.c2.push_back(cls ? curve(cls->uuid, cls->data) : std::nullopt);
        } catch (const Rhino3DMError&) {
            b.c2.emplace_back();
        }
    });
    r.chunk();  // 3D curves
    r3BrepArray(r, [&](R3Reader& body, std::size_t n) {
        if (b.surfaces.capacity() < n) b.surfaces.reserve(n);
        if (body.u32() == 0) {
            b.surfaces.emplace_back();
            return;
        }
        auto cls = classChunk(body);  // framing errors end the B-rep
        std::optional<R3Surface> s;
        if (cls) {
            try {
                s = surface(cls->uuid, cls->data);
            } catch (const Rhino3DMError&) {
            }
        }
        b.surfaces.push_back(std::move(s));
    });
    r.chunk();  // vertices
    r.chunk();  // edges
    r3BrepArray(r, [&](R3Reader& body, std::size_t n) {
        if (b.trims.capacity() < n) b.trims.reserve(n);
        R3Brep::Trim t;
        body.skip(4);
        t.c2 = body.i32();
        const double d0 = body.f64();
        t.d = {d0, body.f64()};
        body.skip(16);
        t.type = body.i32();
        body.skip(88);
        b.trims.push_back(t);
    });
    r3BrepArray(r, [&](R3Reader& body, std::size_t) {
        R3Brep::Loop l;
        body.skip(4);
        const auto trims = body.intArray();
        l.trims.assign(trims.begin(), trims.end());
        l.type = body.i32();
        body.skip(4);
        b.loops.push_back(std::move(l));
    });
    r3BrepArray(r, [&](R3Reader& body, std::size_t) {
        R3Brep::Face f;
        body.skip(4);
        const auto loops = body.intArray();
        f.loops.assign(loops.begin(), loops.end());
        f.surface = body.i32();
        f.reversed = body.i32() != 0;
        body.skip(4);
        b.faces.push_back(std::move(f));
    });
    r.skip(48);
    if ((version & 0x0F) >= 1 && r.remaining() > 0) {
        R3Chunk meshes = r.chunk();
        if (meshes.body) {
            R3Reader& body = *meshes.body;
            for (std::size_t i = 0; i < b.faces.size() && body.remaining() > 0; ++i) {
                if (body.byte() == 0) {
                    b.renderMeshes.emplace_back();
                    continue;
                }
                auto cls = classChunk(body);
                std::optional<R3Mesh> m;
                if (cls && cls->uuid == kR3MeshClassForBrep) {
                    try {
                        m = mesh(cls->data);
                    } catch (const Rhino3DMError&) {
                    }
                }
                b.renderMeshes.push_back(std::move(m));
            }
        }
    }
    return b;
}

R3Extrusion extrusion(R3Reader& r) {
    R3Chunk c = r.chunk();
    if (!c.body) throw Rhino3DMError("Bad extrusion.");
    R3Reader& body = *c.body;
    body.i32();
    const std::int32_t minor = body.i32();
    auto cls = classChunk(body);
    std::optional<R3Curve> profile;
    if (cls) profile = curve(cls->uuid, cls->data);
    if (!profile) throw Rhino3DMError("Extrusion without a profile.");
    R3Extrusion e;
    e.from = body.vec();
    e.to = body.vec();
    const double t0 = body.f64();
    e.t = {t0, body.f64()};
    e.up = body.vec();
    body.skip(67);
    std::int32_t profiles = 1;
    if (minor >= 1) profiles = body.i32();
    if (minor >= 2) {
        const bool start = body.byte() != 0;
        e.caps = {start, body.byte() != 0};
    }
    if (auto* poly = std::get_if<R3PolyCurve>(&profile->value); poly && profiles >= 2)
        e.profiles = poly->segments;
    else
        e.profiles.push_back(std::move(*profile));
    return e;
}

}  // namespace zorva::Rhino3DMParser
