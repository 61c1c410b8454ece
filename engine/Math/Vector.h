#pragma once
// Plane and space vectors, boxes and affine plane transforms: the values every
// record of the engine is built on. Coordinates are drawing units (millimetres
// by default); angles are radians, counter-clockwise from the positive x axis.

#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zorva {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Vec3;

struct Vec2 {
    double x = 0;
    double y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

    static const Vec2 zero;

    friend bool operator==(const Vec2&, const Vec2&) = default;

    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(double s) const { return {x * s, y * s}; }
    friend Vec2 operator*(double s, Vec2 v) { return {v.x * s, v.y * s}; }
    Vec2 operator/(double s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }

    double length() const { return std::sqrt(x * x + y * y); }
    double lengthSquared() const { return x * x + y * y; }
    double dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies counter-clockwise of this vector.
    double cross(Vec2 o) const { return x * o.y - y * o.x; }
    double distance(Vec2 o) const { return std::sqrt((o.x - x) * (o.x - x) + (o.y - y) * (o.y - y)); }
    // Zero vector when shorter than 1e-9.
    Vec2 normalized() const {
        double l = length();
        return l < 1e-9 ? Vec2{} : Vec2{x / l, y / l};
    }
    Vec2 perp() const { return {-y, x}; }
    double angle() const { return std::atan2(y, x); }
    Vec2 rotated(double theta) const {
        double c = std::cos(theta), s = std::sin(theta);
        return {x * c - y * s, x * s + y * c};
    }
    Vec2 rotated(double theta, Vec2 center) const {
        double c = std::cos(theta), s = std::sin(theta);
        Vec2 d = *this - center;
        return Vec2{d.x * c - d.y * s, d.y * c + d.x * s} + center;
    }
    // Target first, then the parameter; no clamping.
    Vec2 lerp(Vec2 o, double t) const { return *this + (o - *this) * t; }
    // Square tolerance, bounds inclusive.
    bool isClose(Vec2 o, double tol) const { return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
    // Radius first, then the angle.
    static Vec2 polar(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }
    Vec3 vec3() const;
    // "x,y" with four decimals each, as every message prints a point.
    std::string description() const;
};

inline constexpr Vec2 Vec2::zero{0, 0};

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    static const Vec3 zero;
    static const Vec3 unitZ;

    friend bool operator==(const Vec3&, const Vec3&) = default;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double distance(const Vec3& o) const { return (o - *this).length(); }
    Vec3 normalized() const {
        double l = length();
        return l < 1e-9 ? Vec3{} : Vec3{x / l, y / l, z / l};
    }
    Vec2 xy() const { return {x, y}; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    std::string description() const;
};

inline constexpr Vec3 Vec3::zero{0, 0, 0};
inline constexpr Vec3 Vec3::unitZ{0, 0, 1};

inline Vec3 Vec2::vec3() const { return {x, y, 0}; }

// An axis-aligned plane box; empty when its minimum lies above its maximum.
struct BBox2 {
    Vec2 min;
    Vec2 max;

    constexpr BBox2() : min(kInfinity, kInfinity), max(-kInfinity, -kInfinity) {}
    constexpr BBox2(Vec2 min_, Vec2 max_) : min(min_), max(max_) {}
    explicit BBox2(const std::vector<Vec2>& points);

    static const BBox2 empty;

    friend bool operator==(const BBox2&, const BBox2&) = default;

    bool isEmpty() const { return max.x < min.x || max.y < min.y; }
    double width() const { return max.x - min.x; }
    double height() const { return max.y - min.y; }
    Vec2 center() const { return {(min.x + max.x) * 0.5, (min.y + max.y) * 0.5}; }
    BBox2 expanded(double d) const { return {min - Vec2{d, d}, max + Vec2{d, d}}; }
    // NaN coordinates never enter the box (every comparison with NaN fails).
    void add(Vec2 p) {
        if (p.x < min.x) min.x = p.x;
        if (max.x <= p.x) max.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (max.y <= p.y) max.y = p.y;
    }
    void add(const BBox2& o) {
        if (o.isEmpty()) return;
        add(o.min);
        add(o.max);
    }
    BBox2 unionWith(const BBox2& o) const {
        BBox2 r = *this;
        r.add(o);
        return r;
    }
    // Touching boxes intersect; an empty box intersects nothing.
    bool intersects(const BBox2& o) const {
        return o.max.x >= min.x && max.x >= o.min.x && o.min.y <= max.y && min.y <= o.max.y;
    }
    bool contains(Vec2 p) const { return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y; }
    bool contains(const BBox2& o) const {
        return min.x <= o.min.x && o.min.x <= max.x && min.x <= o.max.x && o.max.x <= max.x &&
               min.y <= o.min.y && o.min.y <= max.y && min.y <= o.max.y && o.max.y <= max.y;
    }
};

inline constexpr BBox2 BBox2::empty{};

struct BBox3 {
    Vec3 min;
    Vec3 max;

    constexpr BBox3() : min(kInfinity, kInfinity, kInfinity), max(-kInfinity, -kInfinity, -kInfinity) {}
    constexpr BBox3(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    static const BBox3 empty;

    friend bool operator==(const BBox3&, const BBox3&) = default;

    // Only the x axis is tested.
    bool isEmpty() const { return min.x > max.x; }
    Vec3 center() const { return (min + max) * 0.5; }
    Vec3 size() const { return max - min; }
    void add(const Vec3& p) {
        if (p.x < min.x) min.x = p.x;
        if (max.x <= p.x) max.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (max.y <= p.y) max.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (max.z <= p.z) max.z = p.z;
    }
};

inline constexpr BBox3 BBox3::empty{};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty): (a, b) is the image of the
// x axis, (c, d) of the y axis.
struct Transform2D {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static const Transform2D identity;

    friend bool operator==(const Transform2D&, const Transform2D&) = default;

    static Transform2D translation(Vec2 v) { return {1, 0, 0, 1, v.x, v.y}; }
    static Transform2D rotation(double theta, Vec2 p);
    static Transform2D scale(double sx, double sy, Vec2 p);
    // Reflection across the line through p1 and p2 (horizontal when they coincide).
    static Transform2D mirror(Vec2 p1, Vec2 p2);

    // l * r applies r first, then l.
    friend Transform2D operator*(const Transform2D& l, const Transform2D& r) {
        return {l.a * r.a + l.c * r.b,         l.b * r.a + l.d * r.b,         l.a * r.c + l.c * r.d,
                l.b * r.c + l.d * r.d,         l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
    }

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    double determinant() const { return a * d - b * c; }
    bool isMirroring() const { return b * c > a * d; }
    double rotationAngle() const { return std::atan2(b, a); }
    double scaleFactor() const { return std::sqrt(std::fabs(a * d - b * c)); }
    // The identity when the transform is singular (|determinant| <= 1e-9).
    Transform2D inverted() const;
};

inline constexpr Transform2D Transform2D::identity{1, 0, 0, 1, 0, 0};

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

inline double rad(double degrees) { return degrees * kPi / 180; }
inline double deg(double radians) { return radians * 180 / kPi; }
// Into [0, 2π); NaN and infinities give NaN.
double normAngle(double angle);

void hashAppend(Hasher& h, const Vec2& v);
void hashAppend(Hasher& h, const Vec3& v);
void hashAppend(Hasher& h, const BBox2& v);
void hashAppend(Hasher& h, const BBox3& v);
void hashAppend(Hasher& h, const Transform2D& v);

boost::json::value toJson(const Vec2& v);
boost::json::value toJson(const Vec3& v);
boost::json::value toJson(const BBox2& v);
boost::json::value toJson(const BBox3& v);
boost::json::value toJson(const Transform2D& v);
void fromJson(const boost::json::value& j, Vec2& v);
void fromJson(const boost::json::value& j, Vec3& v);
void fromJson(const boost::json::value& j, BBox2& v);
void fromJson(const boost::json::value& j, BBox3& v);
void fromJson(const boost::json::value& j, Transform2D& v);

}  // namespace zorva
