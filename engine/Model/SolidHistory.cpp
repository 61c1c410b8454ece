// Construction, hashing and JSON of a solid's feature history.

#include "engine/Model/Solid.h"

#include "engine/Math/JsonCoding.h"

#include <stdexcept>

namespace zorva {

FeaturePattern FeaturePattern::linear(std::int64_t count, Vec3 step, std::optional<std::int64_t> count2,
                                      std::optional<Vec3> step2) {
    FeaturePattern p;
    p.kind = Kind::linear;
    p.count = count;
    p.step = step;
    p.count2 = count2;
    p.step2 = step2;
    return p;
}

FeaturePattern FeaturePattern::polar(std::int64_t count, Vec2 center, double angle) {
    FeaturePattern p;
    p.kind = Kind::polar;
    p.count = count;
    p.center = center;
    p.angle = angle;
    return p;
}

SolidHistory::SolidHistory(const SolidGeom& base, std::vector<SolidFeature> features_,
                           const std::vector<SolidGeom>& tools)
    : features(std::move(features_)) {
    // A stored solid never nests a history of its own: the history is the
    // one level of editing the outer solid carries.
    solids.reserve(tools.size() + 1);
    solids.push_back(base);
    solids.back().history.reset();
    for (const auto& tool : tools) {
        solids.push_back(tool);
        solids.back().history.reset();
    }
}

SolidHistory::SolidHistory(const SolidGeom& base, std::vector<SolidFeature> features_)
    : SolidHistory(base, std::move(features_), {}) {}

const SolidGeom& SolidHistory::base() const {
    if (solids.empty()) throw std::out_of_range("The solid history has no base solid");
    return solids.front();
}

// ---- hashing ---------------------------------------------------------------------

void hashAppend(Hasher& h, const FeaturePattern& v) {
    hashAppend(h, v.kind);
    hashAppend(h, v.count);
    hashAppend(h, v.step);
    hashAppend(h, v.count2);
    hashAppend(h, v.step2);
    hashAppend(h, v.center);
    hashAppend(h, v.angle);
}

void hashAppend(Hasher& h, const FeatureMirror& v) {
    hashAppend(h, v.a);
    hashAppend(h, v.b);
    hashAppend(h, v.z);
}

void hashAppend(Hasher& h, const SolidFeature& v) {
    hashAppend(h, v.op);
    hashAppend(h, v.tool);
    hashAppend(h, v.suppressed);
    hashAppend(h, v.name);
    hashAppend(h, v.source);
    hashAppend(h, v.pattern);
    hashAppend(h, v.mirror);
}

void hashAppend(Hasher& h, const SolidHistory& v) {
    hashAppend(h, v.solids);
    hashAppend(h, v.features);
}

// ---- JSON ------------------------------------------------------------------------
// Each reader fills a fresh record and assigns it at the end, so a failed read
// leaves the target as it was.

boost::json::value toJson(const FeaturePattern& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind);
    w.set("count", v.count);
    w.set("step", v.step);
    w.setOptional("count2", v.count2);
    w.setOptional("step2", v.step2);
    w.set("center", v.center);
    w.set("angle", v.angle);
    return w.take();
}

void fromJson(const boost::json::value& j, FeaturePattern& v) {
    Json::ObjectReader r(j);
    FeaturePattern p;
    r.required("kind", p.kind);
    r.required("count", p.count);
    r.required("step", p.step);
    r.optional("count2", p.count2);
    r.optional("step2", p.step2);
    r.required("center", p.center);
    r.required("angle", p.angle);
    v = p;
}

boost::json::value toJson(const FeatureMirror& v) {
    Json::ObjectWriter w;
    w.set("a", v.a);
    w.set("b", v.b);
    w.setOptional("z", v.z);
    return w.take();
}

void fromJson(const boost::json::value& j, FeatureMirror& v) {
    Json::ObjectReader r(j);
    FeatureMirror m;
    r.required("a", m.a);
    r.required("b", m.b);
    r.optional("z", m.z);
    v = m;
}

boost::json::value toJson(const SolidFeature& v) {
    Json::ObjectWriter w;
    w.set("op", v.op);
    w.set("tool", v.tool);
    w.set("suppressed", v.suppressed);
    w.set("name", v.name);
    w.setOptional("source", v.source);
    w.setOptional("pattern", v.pattern);
    w.setOptional("mirror", v.mirror);
    return w.take();
}

void fromJson(const boost::json::value& j, SolidFeature& v) {
    Json::ObjectReader r(j);
    SolidFeature f;
    r.required("op", f.op);
    r.required("tool", f.tool);
    r.required("suppressed", f.suppressed);
    r.required("name", f.name);
    r.optional("source", f.source);
    r.optional("pattern", f.pattern);
    r.optional("mirror", f.mirror);
    v = std::move(f);
}

boost::json::value toJson(const SolidHistory& v) {
    Json::ObjectWriter w;
    w.set("solids", v.solids);
    w.set("features", v.features);
    return w.take();
}

void fromJson(const boost::json::value& j, SolidHistory& v) {
    Json::ObjectReader r(j);
    SolidHistory s;
    r.required("solids", s.solids);
    r.required("features", s.features);
    v = std::move(s);
}

}  // namespace zorva
