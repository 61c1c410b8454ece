// The family engine's evaluation: values, reference planes, symbolic lines,
// then every form in declaration order, each copy of an array placed and
// either output (mesh per material, plan outline), cut away from what is
// built so far (a void), or evaluated as a nested family one level deeper.
//
// The evaluation works on a parts map of its own and merges it into the
// result at the end, so a void never cuts what the caller's result held
// before. Copies are counted against one budget shared with the nested
// families of the same evaluation.

#include "engine/BIM/FamilyEngine.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/ProfileLibrary.h"
#include "engine/BIM/SweepMesh.h"
#include "engine/Geometry/CSG.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Model/FamilyExpr.h"
#include "engine/Model/GlobalParameters.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>

namespace zorva::FamilyEngine {

namespace {

using FamilyValues = std::map<std::string, double>;
using FamilyPartsMap = std::map<std::string, MeshAcc>;

// Copies left for the whole evaluation tree; the error is reported once.
struct FamilyCopyBudget {
    std::size_t left = kCopyBudget;
    bool reported = false;
    // Triangles the void cuts may still take in (solid and cutter together):
    // each cut costs about that, and voids in arrays multiply it.
    std::size_t cutTriangles = kCutTriangleBudget;
    bool cutReported = false;
};

// One evaluation's working state.
struct FamilyEvaluation {
    const FamilyDefinition& def;
    const ZorvaDocument& doc;
    FamilyValues values;
    std::map<std::string, std::string> texts;
    std::string level;
    FamilyPartsMap parts;
    Result& out;
    FamilyCopyBudget& budget;
    int depth;

    double number(const std::optional<std::string>& expr, double fallback) const {
        if (!expr) return fallback;
        return FamilyExpr::evaluate(*expr, values).value_or(fallback);
    }
    double dim(const FamilyForm& form, const char* key, double fallback) const {
        auto it = form.dims.find(key);
        return it == form.dims.end() ? fallback : number(it->second, fallback);
    }
    // Present, not empty and 0 hides; an expression that does not evaluate shows.
    bool visible(const std::optional<std::string>& expr) const {
        if (!expr || expr->empty()) return true;
        auto v = FamilyExpr::evaluate(*expr, values);
        return !v || *v != 0;
    }
    void error(const std::string& text) { out.errors.push_back(text); }
    void formError(const FamilyForm& form, const char* what) { error(def.name + "." + form.name + what); }

    std::optional<std::vector<Vec2>> profile(const std::optional<std::string>& name, double width, double height) const {
        if (!name) return std::nullopt;
        if (auto own = def.profile(*name)) return profilePoints(*own, values);
        return ProfileLibrary::outline(*name, width, height, &doc);
    }
    std::vector<Vec3> path(const FamilyForm& form) const {
        std::vector<Vec3> points;
        for (const auto& p : form.path) {
            if (p.size() < 2) continue;
            const auto x = FamilyExpr::evaluate(p[0], values), y = FamilyExpr::evaluate(p[1], values);
            if (!x || !y) continue;
            const double z = p.size() > 2 ? FamilyExpr::evaluate(p[2], values).value_or(0) : 0;
            points.push_back({*x, *y, z});
        }
        return points;
    }
};

Vec3 familyPlaced(const FamilyPlacement& at, Vec3 p) {
    const double c = std::cos(at.rotation), s = std::sin(at.rotation);
    return {at.origin.x + p.x * c - p.y * s, at.origin.y + p.x * s + p.y * c, at.origin.z + p.z};
}

Vec2 familyPlacedPlan(const FamilyPlacement& at, Vec2 p) {
    const Vec3 q = familyPlaced(at, {p.x, p.y, 0});
    return {q.x, q.y};
}

std::vector<Vec2> familyAnchored(std::vector<Vec2> profile) {
    const Vec2 c = GeometryOps::centroid(profile);
    for (Vec2& p : profile) p = p - c;
    return profile;
}

double familyHalfWidth(const std::vector<Vec2>& profile) {
    double h = 0;
    for (Vec2 p : profile) h = std::max(h, std::fabs(p.x));
    return h;
}

// The plan path offset to both sides: one side forward, the other back.
std::vector<Vec2> familyPathBand(const std::vector<Vec3>& path, double halfWidth) {
    if (!(halfWidth > 1e-9) || path.size() < 2) return {};
    std::vector<Vec2> plan;
    for (const Vec3& p : path) plan.push_back({p.x, p.y});
    auto band = PlanRepresentation::offsetPolyline(plan, halfWidth);
    auto other = PlanRepresentation::offsetPolyline(plan, -halfWidth);
    band.insert(band.end(), other.rbegin(), other.rend());
    return band;
}

TriangleSoup familySoup(const Mesh& mesh) {
    TriangleSoup soup;
    soup.reserve(mesh.indices.size() / 3);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        soup.push_back({mesh.positions[mesh.indices[i]], mesh.positions[mesh.indices[i + 1]],
                        mesh.positions[mesh.indices[i + 2]]});
    return soup;
}

// Appends a mesh and its edges to an entry; false (nothing appended) when the
// entry would pass the 32-bit index range.
bool appendFamilyPart(MeshAcc& entry, const MeshAcc& part) {
    if (!entry.mesh.append(part.mesh)) return false;
    entry.edges.insert(entry.edges.end(), part.edges.begin(), part.edges.end());
    return true;
}

void mergeFamilyParts(FamilyEvaluation& ev, FamilyPartsMap& into, const FamilyPartsMap& from) {
    for (const auto& [material, acc] : from)
        if (!appendFamilyPart(into[material], acc))
            ev.error(ev.def.name + ": the " + material + " mesh passes 4,294,967,295 vertices; the rest is left out");
}

// The mesh and plan outline of one copy of a form in the form's own frame;
// false when the copy is skipped (silently or with its error recorded).
bool familyFormGeometry(FamilyEvaluation& ev, const FamilyForm& form, MeshAcc& mesh, std::vector<Vec2>& outline) {
    switch (form.kind) {
    case FamilyFormKind::box: {
        const double w = ev.dim(form, "width", 100), d = ev.dim(form, "depth", 100), h = ev.dim(form, "height", 100);
        if (!(w > 1e-9 && d > 1e-9 && std::fabs(h) > 1e-9)) return false;
        outline = {{0, 0}, {w, 0}, {w, d}, {0, d}};
        mesh.prism(outline, {}, std::min(h, 0.0), std::max(h, 0.0), false, true);
        return true;
    }
    case FamilyFormKind::cylinder: {
        const double r = ev.dim(form, "radius", 50), h = ev.dim(form, "height", 100);
        if (!(r > 1e-9 && std::fabs(h) > 1e-9)) return false;
        outline = RG::circle({0, 0}, r, 24);
        mesh.prism(outline, {}, std::min(h, 0.0), std::max(h, 0.0), true, true);
        return true;
    }
    case FamilyFormKind::extrusion: {
        const double h = ev.dim(form, "height", 100);
        auto profile = std::fabs(h) > 1e-9 ? ev.profile(form.profile, ev.dim(form, "width", 100), ev.dim(form, "depth", 100))
                                           : std::nullopt;
        if (!profile) {
            ev.formError(form, ": no profile");
            return false;
        }
        outline = *profile;
        mesh.prism(outline, {}, std::min(h, 0.0), std::max(h, 0.0), false, true);
        return true;
    }
    case FamilyFormKind::sweep: {
        const auto path = ev.path(form);
        auto profile = ev.profile(form.profile, ev.dim(form, "width", 50), ev.dim(form, "height", 50));
        if (path.size() < 2 || !profile) {
            ev.formError(form, ": sweep needs a profile and a path");
            return false;
        }
        auto anchor = form.dims.find("anchor");
        if (anchor == form.dims.end() || anchor->second != "corner") *profile = familyAnchored(*profile);
        SweepMesh::sweep(*profile, path, Vec3{0, 0, 1}, false, mesh);
        outline = familyPathBand(path, familyHalfWidth(*profile));
        return true;
    }
    case FamilyFormKind::revolve: {
        auto profile = ev.profile(form.profile, ev.dim(form, "width", 100), ev.dim(form, "height", 100));
        if (!profile) {
            ev.formError(form, ": no profile");
            return false;
        }
        SolidGeom solid;
        solid.kind = SolidGeom::Kind::revolve;
        solid.size = {1, 1, 1};
        solid.profile = *profile;
        solid.height = ev.dim(form, "angle", 360) * kPi / 180;
        MeshAcc turned;
        MeshBuilder::solid(solid, turned);
        // The revolve's axis is its local y; the family's is z.
        auto upright = [](Vec3 p) { return Vec3{p.x, -p.z, p.y}; };
        for (Vec3& p : turned.mesh.positions) p = upright(p);
        for (Vec3& n : turned.mesh.normals) n = upright(n);
        for (auto& line : turned.edges)
            for (Vec3& p : line) p = upright(p);
        mesh = std::move(turned);
        const double radius = familyHalfWidth(*profile);
        if (radius > 1e-9) outline = RG::circle({0, 0}, radius, 24);
        return true;
    }
    case FamilyFormKind::blend: {
        const double h = ev.dim(form, "height", 100), w = ev.dim(form, "width", 100), d = ev.dim(form, "depth", 100);
        const double w2 = ev.dim(form, "width2", w), d2 = ev.dim(form, "depth2", d);
        auto base = ev.profile(form.profile, w, d);
        auto top = ev.profile(form.profile2 ? form.profile2 : form.profile, w2, d2);
        if (!(std::fabs(h) > 1e-9) || !base || !top) {
            ev.formError(form, ": blend needs a base and a top profile");
            return false;
        }
        blend(*base, *top, h, mesh);
        outline = std::fabs(GeometryOps::signedArea(*top)) > std::fabs(GeometryOps::signedArea(*base)) ? *top : *base;
        return true;
    }
    case FamilyFormKind::sweptBlend: {
        const double w = ev.dim(form, "width", 50), h = ev.dim(form, "height", 50);
        const double w2 = ev.dim(form, "width2", w), h2 = ev.dim(form, "height2", h);
        const auto path = ev.path(form);
        auto base = ev.profile(form.profile, w, h);
        auto top = ev.profile(form.profile2 ? form.profile2 : form.profile, w2, h2);
        if (path.size() < 2 || !base || !top) {
            ev.formError(form, ": swept blend needs two profiles and a path");
            return false;
        }
        auto anchor = form.dims.find("anchor");
        if (anchor == form.dims.end() || anchor->second != "corner") {
            *base = familyAnchored(*base);
            *top = familyAnchored(*top);
        }
        sweptBlend(*base, *top, path, mesh);
        outline = familyPathBand(path, std::max(familyHalfWidth(*base), familyHalfWidth(*top)));
        return true;
    }
    case FamilyFormKind::nested: return false;
    }
    return false;
}

void cutFamilyParts(FamilyEvaluation& ev, const MeshAcc& cutter) {
    const TriangleSoup tool = familySoup(cutter.mesh);
    if (tool.empty()) return;
    for (auto& [material, acc] : ev.parts) {
        if (acc.mesh.indices.empty()) continue;
        const std::size_t work = acc.mesh.triangleCount() + tool.size();
        if (work > ev.budget.cutTriangles) {
            if (!ev.budget.cutReported)
                ev.error(ev.def.name + ": the voids cut more than " + std::to_string(kCutTriangleBudget) +
                         " triangles; the rest are left uncut");
            ev.budget.cutReported = true;
            return;
        }
        ev.budget.cutTriangles -= work;
        acc = fromTriangles(CSG::apply(CSG::Operation::subtract, familySoup(acc.mesh), tool));
    }
}

void buildFamily(const FamilyDefinition& def, const ZorvaDocument& doc, const std::map<std::string, std::string>& overrides,
             const std::optional<std::string>& type, const std::map<std::string, double>& extra,
             const FamilyPlacement& placement, int depth, Result& out, FamilyCopyBudget& budget);

void buildNestedForm(FamilyEvaluation& ev, const FamilyForm& form, const FamilyPlacement& at) {
    std::optional<std::string> type;
    if (auto it = form.dims.find("type"); it != form.dims.end()) type = it->second;
    std::optional<std::string> name = form.family;
    if (form.family && form.family->starts_with("=")) {
        auto it = ev.texts.find(TextCase::lower(form.family->substr(1)));
        const FamilyTypeRef ref = FamilyParameterKinds::splitFamilyType(it == ev.texts.end() ? "" : it->second);
        name = ref.family.empty() ? std::nullopt : std::optional(ref.family);
        if (ref.type) type = ref.type;
    }
    const auto child = Families::family(ev.doc, name);
    if (!child || TextCase::equalIgnoringCase(child->name, ev.def.name)) {
        ev.error(ev.def.name + ": nested family " + name.value_or(form.family.value_or("?")) + " not found");
        return;
    }
    std::map<std::string, std::string> childValues;
    for (const auto& [key, expr] : form.dims) {
        if (key == "type") continue;
        auto v = FamilyExpr::evaluate(expr, ev.values);
        childValues[key] = v ? fmt(*v, 9) : expr;
    }
    Result inner;
    buildFamily(*child, ev.doc, childValues, type, {}, at, ev.depth + 1, inner, ev.budget);
    mergeFamilyParts(ev, ev.parts, inner.parts);
    ev.out.outlines.insert(ev.out.outlines.end(), inner.outlines.begin(), inner.outlines.end());
    ev.out.symbols.insert(ev.out.symbols.end(), inner.symbols.begin(), inner.symbols.end());
    ev.out.errors.insert(ev.out.errors.end(), inner.errors.begin(), inner.errors.end());
}

void familySymbolicLines(FamilyEvaluation& ev, const FamilyPlacement& placement) {
    for (const FamilySymbolic& line : ev.def.symbolic) {
        if (!FamilyVisibility::includes(line.detail, ev.level) || !ev.visible(line.visible)) continue;
        FamilySymbolLine kept{{}, line.closed, line.dashed};
        for (const auto& p : line.points) {
            if (p.size() < 2) continue;
            const auto x = FamilyExpr::evaluate(p[0], ev.values), y = FamilyExpr::evaluate(p[1], ev.values);
            if (x && y) kept.points.push_back(familyPlacedPlan(placement, {*x, *y}));
        }
        if (kept.points.size() >= 2) ev.out.symbols.push_back(std::move(kept));
    }
}

void buildFamilyForm(FamilyEvaluation& ev, const FamilyForm& f, const FamilyPlacement& placement) {
    if (!ev.visible(f.visible) || !FamilyVisibility::includes(f.detail, ev.level)) return;
    const double rawCount = std::round(ev.number(f.arrayCount, 1));
    const int count = rawCount < 2 ? 1 : rawCount > 499 ? 500 : static_cast<int>(rawCount);
    const Vec3 step{ev.number(f.arrayDX, 0), ev.number(f.arrayDY, 0), ev.number(f.arrayDZ, 0)};
    std::string material = f.material.value_or("Wood");
    if (material.starts_with("=")) {
        auto it = ev.texts.find(TextCase::lower(material.substr(1)));
        material = it == ev.texts.end() ? "Wood" : it->second;
    }
    const Vec3 local{ev.number(f.x, 0), ev.number(f.y, 0), ev.number(f.z, 0)};
    const double turn = placement.rotation + ev.number(f.rotation, 0) * kPi / 180;
    const bool inModel = FamilyVisibility::includes(f.views, "model") || FamilyVisibility::includes(f.views, "3d");
    const bool inPlan = FamilyVisibility::includes(f.views, "plan");
    for (int i = 0; i < count; ++i) {
        if (ev.budget.left == 0) {
            if (!ev.budget.reported)
                ev.error(ev.def.name + ": more than " + std::to_string(kCopyBudget) +
                         " form copies; the rest is left out");
            ev.budget.reported = true;
            return;
        }
        --ev.budget.left;
        const FamilyPlacement at{familyPlaced(placement, local + step * double(i)), turn};
        if (f.kind == FamilyFormKind::nested) {
            buildNestedForm(ev, f, at);
            continue;
        }
        MeshAcc mesh;
        std::vector<Vec2> outline;
        if (!familyFormGeometry(ev, f, mesh, outline)) continue;
        const MeshAcc world = transformed(mesh, at);
        if (f.isVoid) {
            cutFamilyParts(ev, world);
            continue;
        }
        if (inModel && !appendFamilyPart(ev.parts[material], world))
            ev.error(ev.def.name + ": the " + material + " mesh passes 4,294,967,295 vertices; the rest is left out");
        if (inPlan && outline.size() >= 3) {
            for (Vec2& p : outline) p = familyPlacedPlan(at, p);
            ev.out.outlines.push_back(std::move(outline));
        }
    }
}

void buildFamily(const FamilyDefinition& def, const ZorvaDocument& doc, const std::map<std::string, std::string>& overrides,
             const std::optional<std::string>& type, const std::map<std::string, double>& extra,
             const FamilyPlacement& placement, int depth, Result& out, FamilyCopyBudget& budget) {
    if (depth > 5) {
        out.errors.push_back(def.name + ": nesting too deep");
        return;
    }
    FamilyValues seed = GlobalParameters::values(doc);
    for (const auto& [name, value] : extra) seed.insert_or_assign(TextCase::lower(name), value);
    FamilyExpr::Resolution resolved = FamilyExpr::resolve(def, overrides, type, seed);
    FamilyEvaluation ev{def, doc, std::move(resolved.values), std::move(resolved.text), FamilyVisibility::level(doc), {}, out,
                  budget, depth};
    for (const auto& e : resolved.errors) ev.error(def.name + "." + e);
    for (const FamilyReferencePlane& plane : def.referencePlanes) {
        auto offset = FamilyExpr::evaluate(plane.offset, ev.values);
        if (!offset) {
            ev.error(def.name + "." + plane.name + ": cannot evaluate \"" + plane.offset + "\"");
            continue;
        }
        ev.values.insert_or_assign(TextCase::lower(plane.name), *offset);
        out.planes.insert_or_assign(plane.name, FamilyPlane{TextCase::lower(plane.axis), *offset});
    }
    for (const FamilyParameter& p : def.parameters) {
        if (p.kind != FamilyParameterKind::url && p.kind != FamilyParameterKind::familyType) continue;
        auto it = ev.texts.find(TextCase::lower(p.name));
        if (auto message = FamilyParameterKinds::validate(p.kind, it == ev.texts.end() ? p.value : it->second, *doc.families))
            ev.error(def.name + "." + p.name + ": " + *message);
    }
    familySymbolicLines(ev, placement);
    for (const FamilyForm& f : def.forms) buildFamilyForm(ev, f, placement);
    mergeFamilyParts(ev, out.parts, ev.parts);
}

}  // namespace

void build(const FamilyDefinition& definition, const ZorvaDocument& doc,
           const std::map<std::string, std::string>& overrides, const std::optional<std::string>& type,
           const std::map<std::string, double>& extra, const FamilyPlacement& placement, int depth, Result& into) {
    FamilyCopyBudget budget;
    buildFamily(definition, doc, overrides, type, extra, placement, depth, into, budget);
}

std::map<std::string, std::string> overrides(const std::map<std::string, std::string>& props) {
    std::map<std::string, std::string> out;
    for (auto it = props.lower_bound("fp."); it != props.end() && it->first.starts_with("fp."); ++it)
        out[it->first.substr(3)] = it->second;
    return out;
}

Result evaluate(const FamilyDefinition& definition, const ZorvaDocument& doc,
                const std::map<std::string, std::string>& props, const std::map<std::string, double>& extra,
                Vec3 origin, double rotation) {
    Result out;
    std::optional<std::string> type;
    if (auto it = props.find("familyType"); it != props.end()) type = it->second;
    build(definition, doc, overrides(props), type, extra, FamilyPlacement{origin, rotation}, 0, out);
    return out;
}

}  // namespace zorva::FamilyEngine
