#include "engine/Commands/PointInput3D.h"

#include "engine/Drafting/CoordinateFrames.h"

#include <cmath>
#include <memory>

namespace zorva::PointInput3D {

namespace {

// Tolerance of the 3D snap's height search: a point must lie on a solid's
// surface, not merely near it.
constexpr double elevationTolerance = 1e-6;

// A face seen during a running command is kept for the rest of it.
void hold(Editor& editor, const DynamicUCS::Face& face) {
    if (!editor.dynamicFace && !editor.isIdle()) editor.dynamicFace = std::make_shared<const DynamicUCS::Face>(face);
}

// Height of the held face's plane above the point; none without a held face
// or for a vertical one.
std::optional<double> heldPlaneHeight(const Editor& editor, Vec2 p) {
    if (!editor.dynamicFace) return std::nullopt;
    if (auto q = editor.dynamicFace->planePoint(p)) return q->z;
    return std::nullopt;
}

Vec3 at(Vec2 p, double z) { return {p.x, p.y, z}; }

// Plan prompt with the parser's one-shot hand-overs cleared before and read after.
struct PlanAnswer {
    Editor::PointAnswer answer;
    std::optional<double> typedZ;
    std::optional<InputParser::TypedLocal> typed;
};

Task<PlanAnswer> askPlan(Editor& editor, std::string message, std::optional<Vec3> base,
                         std::vector<std::string> keywords) {
    InputParser::lastParsedZ.reset();
    InputParser::lastTypedLocal.reset();
    std::optional<Vec2> planBase;
    if (base) {
        InputParser::lastZ = base->z;
        planBase = base->xy();
    }
    Task<Editor::PointAnswer> prompt = editor.getPoint(std::move(message), planBase, std::move(keywords), nullptr);
    Editor::PointAnswer answer = co_await std::move(prompt);
    PlanAnswer out;
    out.answer = std::move(answer);
    out.typedZ = InputParser::lastParsedZ;
    out.typed = InputParser::lastTypedLocal;
    InputParser::lastParsedZ.reset();
    InputParser::lastTypedLocal.reset();
    co_return out;
}

}  // namespace

Task<Vec3> requirePoint3(Editor& editor, std::string message, std::optional<Vec3> base, double defaultZ) {
    Task<PlanAnswer> prompt = askPlan(editor, std::move(message), base, {});
    PlanAnswer plan = co_await std::move(prompt);
    const auto p = plan.answer.point();
    if (!p) throw CommandError::cancelled();
    const Vec3 q = resolvePoint3(editor, *p, plan.typedZ, plan.typed, base, defaultZ);
    InputParser::lastZ = q.z;
    co_return q;
}

Task<Point3Answer> getPoint3(Editor& editor, std::string message, std::optional<Vec3> base,
                             std::vector<std::string> keywords, double defaultZ) {
    Task<PlanAnswer> prompt = askPlan(editor, std::move(message), base, std::move(keywords));
    PlanAnswer plan = co_await std::move(prompt);
    if (const std::string* k = plan.answer.keyword()) co_return Point3Answer{std::nullopt, *k};
    const auto p = plan.answer.point();
    if (!p) co_return Point3Answer{};
    const Vec3 q = resolvePoint3(editor, *p, plan.typedZ, plan.typed, base, defaultZ);
    InputParser::lastZ = q.z;
    co_return Point3Answer{q, std::nullopt};
}

Vec3 resolvePoint3(Editor& editor, Vec2 p, std::optional<double> typedZ,
                   std::optional<InputParser::TypedLocal> typed, std::optional<Vec3> base, double defaultZ) {
    const ZorvaDocument& doc = editor.doc();
    if (!typedZ) {
        if (auto z = Snap3D::elevation(p, doc, elevationTolerance)) return at(p, *z);
        if (DynamicUCS::isOn(doc))
            if (auto face = DynamicUCS::face(p, doc)) {
                hold(editor, *face);
                return face->origin;
            }
        if (auto z = heldPlaneHeight(editor, p)) return at(p, *z);
        return at(p, defaultZ);
    }
    const auto frame = dynamicFaceFrame(editor);
    if (!frame) return at(p, *typedZ);
    if (typed && !frame->isHorizontal()) {
        const Vec3 offset = frame->vectorToWorld(typed->local);
        if (!typed->relative) return frame->origin + offset;
        std::optional<Vec3> start = base;
        if (!start)
            if (auto last = editor.lastPoint()) start = at(*last, InputParser::lastZ);
        if (!start) return at(p, *typedZ);
        return *start + offset;
    }
    if (typed && !typed->relative) return at(p, frame->origin.z + typed->local.z);
    return at(p, *typedZ);
}

double dynamicBaseElevation(Editor& editor, Vec2 at, double fallback) {
    const ZorvaDocument& doc = editor.doc();
    if (DynamicUCS::isOn(doc))
        if (auto face = DynamicUCS::face(at, doc)) {
            hold(editor, *face);
            return face->origin.z;
        }
    if (auto z = heldPlaneHeight(editor, at)) return *z;
    return fallback;
}

std::optional<DynamicUCS::Face> dynamicFaceFrame(const Editor& editor) {
    if (!editor.dynamicFace) return std::nullopt;
    return editor.dynamicFace->rotatedX(UCSFrame::current(editor.doc()).angle);
}

}  // namespace zorva::PointInput3D
