#include "engine/Math/Vector.h"

#include "engine/Math/Format.h"
#include "engine/Math/JsonCoding.h"

namespace zorva {

std::string Vec2::description() const { return fmt(x, 4) + "," + fmt(y, 4); }
std::string Vec3::description() const { return fmt(x, 4) + "," + fmt(y, 4) + "," + fmt(z, 4); }

BBox2::BBox2(const std::vector<Vec2>& points) : BBox2(empty) {
    for (auto p : points) add(p);
}

Transform2D Transform2D::rotation(double theta, Vec2 p) {
    double cs = std::cos(theta), sn = std::sin(theta);
    return {cs, sn, -sn, cs, p.x - p.x * cs + p.y * sn, p.y - p.x * sn - p.y * cs};
}

Transform2D Transform2D::scale(double sx, double sy, Vec2 p) { return {sx, 0, 0, sy, p.x - sx * p.x, p.y - sy * p.y}; }

Transform2D Transform2D::mirror(Vec2 p1, Vec2 p2) {
    double phi = std::atan2(p2.y - p1.y, p2.x - p1.x);
    double c2 = std::cos(2 * phi), s2 = std::sin(2 * phi);
    return {c2, s2, s2, -c2, p1.x - p1.x * c2 - p1.y * s2, p1.y - p1.x * s2 + p1.y * c2};
}

Transform2D Transform2D::inverted() const {
    double det = determinant();
    if (!(std::fabs(det) > 1e-9)) return identity;
    Transform2D r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

double normAngle(double angle) {
    double r = std::fmod(angle, kTwoPi);
    return r < 0 ? r + kTwoPi : r;
}

void hashAppend(Hasher& h, const Vec2& v) {
    hashAppend(h, v.x);
    hashAppend(h, v.y);
}
void hashAppend(Hasher& h, const Vec3& v) {
    hashAppend(h, v.x);
    hashAppend(h, v.y);
    hashAppend(h, v.z);
}
void hashAppend(Hasher& h, const BBox2& v) {
    hashAppend(h, v.min);
    hashAppend(h, v.max);
}
void hashAppend(Hasher& h, const BBox3& v) {
    hashAppend(h, v.min);
    hashAppend(h, v.max);
}
void hashAppend(Hasher& h, const Transform2D& v) {
    for (double f : {v.a, v.b, v.c, v.d, v.tx, v.ty}) hashAppend(h, f);
}

boost::json::value toJson(const Vec2& v) { return Json::ObjectWriter().set("x", v.x).set("y", v.y).take(); }
boost::json::value toJson(const Vec3& v) { return Json::ObjectWriter().set("x", v.x).set("y", v.y).set("z", v.z).take(); }
boost::json::value toJson(const BBox2& v) { return Json::ObjectWriter().set("min", v.min).set("max", v.max).take(); }
boost::json::value toJson(const BBox3& v) { return Json::ObjectWriter().set("min", v.min).set("max", v.max).take(); }
boost::json::value toJson(const Transform2D& v) {
    return Json::ObjectWriter().set("a", v.a).set("b", v.b).set("c", v.c).set("d", v.d).set("tx", v.tx).set("ty", v.ty).take();
}

void fromJson(const boost::json::value& j, Vec2& v) {
    Json::ObjectReader r(j);
    r.required("x", v.x);
    r.required("y", v.y);
}
void fromJson(const boost::json::value& j, Vec3& v) {
    Json::ObjectReader r(j);
    r.required("x", v.x);
    r.required("y", v.y);
    r.required("z", v.z);
}
void fromJson(const boost::json::value& j, BBox2& v) {
    Json::ObjectReader r(j);
    r.required("min", v.min);
    r.required("max", v.max);
}
void fromJson(const boost::json::value& j, BBox3& v) {
    Json::ObjectReader r(j);
    r.required("min", v.min);
    r.required("max", v.max);
}
void fromJson(const boost::json::value& j, Transform2D& v) {
    Json::ObjectReader r(j);
    r.required("a", v.a);
    r.required("b", v.b);
    r.required("c", v.c);
    r.required("d", v.d);
    r.required("tx", v.tx);
    r.required("ty", v.ty);
}

}  // namespace zorva
