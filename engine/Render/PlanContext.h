#pragma once
// The plan context of a document: what drawing walls and their openings in
// plan needs to know about the whole model, worked out once per document and
// then only read. It holds each wall's axis frame, how the wall's ends meet
// other walls (mitred corners, T-junctions and the face gaps they leave), and
// the doors, windows and openings that cut each wall.
//
// Stations and offsets: a station s runs along a wall's centre axis, 0 at its
// start and L at its end (arc length on a curved wall); an offset is signed
// across it, positive on the left of travel. The left face lies at +h, the
// right face at -h, h being half the thickness.

#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorva {

struct PlanContext {
    // The axis frame of one wall.
    struct Wall {
        std::int64_t id = 0;
        std::int64_t level = 0;
        WallGeom g;
        double h = 0;  // half the thickness, 0 when not positive
        Vec2 cs, ce;   // centre axis ends, justification applied
        double L = 0;  // axis length
        std::optional<Vec2> arcC;  // present for a curved wall
        double arcR = 0, arcA0 = 0, arcSweep = 0;

        // None when the centre axis is 1e-9 long or shorter.
        static std::optional<Wall> make(std::int64_t id, std::int64_t level, const WallGeom& g);

        bool isCurved() const { return arcC.has_value(); }
        Vec2 pos(double s) const;
        Vec2 tangent(double s) const;
        Vec2 left(double s) const;
        // The polyline at an offset from station s0 to s1: two points when
        // straight, the chord-tolerance arc when curved.
        std::vector<Vec2> face(double offset, double s0, double s1) const;
        // (station, offset) of a point.
        std::pair<double, double> project(Vec2 p) const;
    };

    // The joined ends of a wall: the face end points at each end, whether the
    // end edge shows, and the stretches of its faces where other walls abut.
    struct Join {
        struct Gap {
            double side = 1;  // +1 the left face, -1 the right face
            double s0 = 0, s1 = 0;
        };
        Vec2 startL, startR, endL, endR;
        bool startCap = true, endCap = true;
        std::vector<Gap> gaps;
    };

    // A run of the axis cut away by openings.
    struct Cut {
        double s0 = 0, s1 = 0;
        std::vector<std::int64_t> ids;
    };

    // A piece of solid wall between cuts.
    struct Piece {
        std::vector<Vec2> poly;   // closed: right face s0→s1, then left face back
        std::vector<Vec2> faceR;  // s0→s1
        std::vector<Vec2> faceL;  // s0→s1
        double s0 = 0, s1 = 0;
        bool startEdgeVisible = true, endEdgeVisible = true;
    };

    // What the context works out from the document's elements, shared by the
    // contexts of documents whose elements, levels and units are the same.
    struct Model {
        std::unordered_map<std::int64_t, Wall> walls;
        std::unordered_map<std::int64_t, Join> joins;
        // Openings by host wall id, in document order; curtain walls set into
        // a wall ("hostWall" prop) appear as plain openings of their extent.
        std::unordered_map<std::int64_t, std::vector<BIMElement>> openings;
        double tol = 2;  // ends this close meet: 2 mm in drawing units
    };

    ZorvaDocument doc;  // the document the context draws
    std::shared_ptr<const Model> model;

    explicit PlanContext(const ZorvaDocument& doc);
    // The context of `doc` reusing a model built from a document with the same
    // elements, levels and units.
    PlanContext(const ZorvaDocument& doc, std::shared_ptr<const Model> model);

    // Whether two documents give the same model.
    static bool sameModelInputs(const ZorvaDocument& a, const ZorvaDocument& b);

    // The openings cutting a wall (empty for none).
    const std::vector<BIMElement>& openingsOf(std::int64_t wallId) const;
    const Wall* wall(std::int64_t id) const;
    // The computed join, or the square ends of the unjoined wall.
    Join join(const Wall& w) const;
    // The closed plan outline after joins: start-right, end-right, end-left,
    // start-left, no repeated point.
    std::vector<Vec2> outline(const Wall& w) const;
    // The runs cut by hosted openings of positive width that pass through the
    // wall (niches cut nothing), ordered along the wall, merged where they meet.
    std::vector<Cut> cuts(const Wall& w) const;
    // The solid pieces between the cuts, edges at cuts always visible.
    std::vector<Piece> pieces(const Wall& w) const;
};

}  // namespace zorva
