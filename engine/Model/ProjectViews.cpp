#include "engine/Model/ProjectViews.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <cmath>

namespace zorva {

std::vector<Vec2> ScopeBox::corners() const {
    const double w = width * 0.5, d = depth * 0.5;
    const double c = std::cos(rotation), s = std::sin(rotation);
    auto corner = [&](double u, double v) { return center + Vec2{u * c - v * s, u * s + v * c}; };
    return {corner(-w, -d), corner(w, -d), corner(w, d), corner(-w, d)};
}

namespace ProjectViews {

namespace {

template <class Row>
std::optional<std::size_t> indexNamed(const std::vector<Row>& rows, std::string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (TextCase::equalIgnoringCase(rows[i].name, name)) return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> viewIndex(const ZorvaDocument& doc, std::string_view name) {
    return indexNamed(*doc.views, name);
}

std::optional<ProjectView> view(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    auto index = viewIndex(doc, *name);
    if (!index) return std::nullopt;
    return (*doc.views)[*index];
}

std::optional<ProjectView> currentView(const ZorvaDocument& doc) {
    return view(doc, doc.variable(currentViewVariable));
}

std::optional<ScopeBox> scopeBox(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    auto index = indexNamed(*doc.scopeBoxes, *name);
    if (!index) return std::nullopt;
    return (*doc.scopeBoxes)[*index];
}

}  // namespace ProjectViews

// ---- hashing -----------------------------------------------------------------

void hashAppend(Hasher& h, const LineworkOverride& v) {
    hashAppend(h, v.element);
    hashAppend(h, v.a);
    hashAppend(h, v.b);
    hashAppend(h, v.linetype);
    hashAppend(h, v.color);
    hashAppend(h, v.lineweight);
    hashAppend(h, v.invisible);
}

void hashAppend(Hasher& h, const ProjectView& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.kind);
    hashAppend(h, v.level);
    hashAppend(h, v.settings);
    hashAppend(h, v.crop);
    hashAppend(h, v.cropActive);
    hashAppend(h, v.annotationCrop);
    hashAppend(h, v.parent);
    hashAppend(h, v.scopeBox);
    hashAppend(h, v.linework);
    hashAppend(h, v.camera);
    hashAppend(h, v.axonometric);
}

void hashAppend(Hasher& h, const ScopeBox& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.center);
    hashAppend(h, v.width);
    hashAppend(h, v.depth);
    hashAppend(h, v.rotation);
    hashAppend(h, v.levels);
}

// ---- JSON --------------------------------------------------------------------

boost::json::value toJson(const LineworkOverride& v) {
    Json::ObjectWriter w;
    w.set("element", v.element)
        .set("a", v.a)
        .set("b", v.b)
        .setOptional("linetype", v.linetype)
        .setOptional("color", v.color)
        .setOptional("lineweight", v.lineweight)
        .setOptional("invisible", v.invisible);
    return w.take();
}

void fromJson(const boost::json::value& j, LineworkOverride& v) {
    Json::ObjectReader r(j);
    r.required("element", v.element);
    r.required("a", v.a);
    r.required("b", v.b);
    r.optional("linetype", v.linetype);
    r.optional("color", v.color);
    r.optional("lineweight", v.lineweight);
    r.optional("invisible", v.invisible);
}

boost::json::value toJson(const ProjectView& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("kind", v.kind)
        .setOptional("level", v.level)
        .set("settings", v.settings)
        .setOptional("crop", v.crop)
        .set("cropActive", v.cropActive)
        .setOptional("annotationCrop", v.annotationCrop)
        .setOptional("parent", v.parent)
        .setOptional("scopeBox", v.scopeBox)
        .set("linework", v.linework)
        .setOptional("camera", v.camera)
        .setOptional("axonometric", v.axonometric);
    return w.take();
}

void fromJson(const boost::json::value& j, ProjectView& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("kind", v.kind, "plan");
    r.optional("level", v.level);
    r.orDefault("settings", v.settings, std::map<std::string, std::string>{});
    r.optional("crop", v.crop);
    r.orDefault("cropActive", v.cropActive, false);
    r.optional("annotationCrop", v.annotationCrop);
    r.optional("parent", v.parent);
    r.optional("scopeBox", v.scopeBox);
    r.orDefault("linework", v.linework, std::vector<LineworkOverride>{});
    r.optional("camera", v.camera);
    r.optional("axonometric", v.axonometric);
}

boost::json::value toJson(const ScopeBox& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("center", v.center)
        .set("width", v.width)
        .set("depth", v.depth)
        .set("rotation", v.rotation)
        .setOptional("levels", v.levels);
    return w.take();
}

void fromJson(const boost::json::value& j, ScopeBox& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("center", v.center);
    r.required("width", v.width);
    r.required("depth", v.depth);
    r.required("rotation", v.rotation);
    r.optional("levels", v.levels);
}

}  // namespace zorva
