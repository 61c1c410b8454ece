#pragma once
// Checks shared by the element-geometry tests: closed shells and their
// orientation, read off the triangles alone.

#include "engine/BIM/Mesh.h"
#include "engine/BIM/MeshHooks.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace zorva::MeshChecks {

// Restores the mesh hooks a test replaced when it ends.
struct HookScope {
    MeshHooks saved = MeshServices::hooks();
    ~HookScope() { MeshServices::hooks() = saved; }
};

// Copies of the unit cube (12 triangles each) in a group.
inline std::size_t blocks(const MeshGroup& g) { return g.mesh.triangleCount() / 12; }


inline std::string pointKey(const Vec3& p) {
    auto r = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.6f,%.6f,%.6f", r(p.x), r(p.y), r(p.z));
    return buf;
}

// Every directed edge (by corner coordinates) occurs exactly once and its
// reverse exactly once: a closed, consistently wound surface.
inline bool isClosed(const Mesh& m) {
    std::map<std::pair<std::string, std::string>, int> directed;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = pointKey(m.positions[m.indices[i + std::size_t(k)]]);
            const auto b = pointKey(m.positions[m.indices[i + std::size_t((k + 1) % 3)]]);
            ++directed[{a, b}];
        }
    for (const auto& [edge, count] : directed) {
        if (count != 1) return false;
        auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != 1) return false;
    }
    return !directed.empty();
}

// Positive for a closed mesh whose triangles face out.
inline double signedVolume(const Mesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        v += a.dot(b.cross(c)) / 6;
    }
    return v;
}

// Every triangle's winding agrees with the normals stored at its corners.
inline bool normalsAgree(const Mesh& m) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
        const Vec3 g = (m.positions[ib] - m.positions[ia]).cross(m.positions[ic] - m.positions[ia]);
        const Vec3 s = m.normals[ia] + m.normals[ib] + m.normals[ic];
        if (g.dot(s) < 0) return false;
    }
    return true;
}

inline bool isOutwardShell(const Mesh& m) { return isClosed(m) && signedVolume(m) > 0 && normalsAgree(m); }

}  // namespace zorva::MeshChecks
