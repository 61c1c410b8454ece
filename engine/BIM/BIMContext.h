#pragma once
// The geometry context of one pass over the model: built once from a
// document, for one level or for all, and then only read. It holds every
// wall's axis frame, how the wall ends are joined, which doors, windows and
// openings cut each wall, the corner posts of curtain walls, and the
// per-document facts the meshing rules ask for again and again (elements by
// id, hidden layers, level elevations, roof faces, whether any shaft
// exists). Plan drawing and the mesh builder ask the same context, so plans
// and meshes agree on every join.
//
// Everything is worked out in the constructor, so meshing threads share one
// context without a lock. What depends only on the elements, levels and
// units (the `Model`) is shared between the contexts of documents that agree
// in those; see shared().

#include "engine/BIM/CurtainWallShapes.h"
#include "engine/BIM/Shafts.h"
#include "engine/BIM/WallFrame.h"
#include "engine/BIM/WallJoins.h"
#include "engine/Geometry/BoxTree.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

struct RoofShape;

// A run of a wall's axis cut away by hosted openings, and those openings in
// the order they were merged (pointers into the context's openings).
struct WallCut {
    double s0 = 0;
    double s1 = 0;
    std::vector<const BIMElement*> els;
};

// A piece of solid wall between cuts.
struct WallPiece {
    std::vector<Vec2> poly;   // closed: right face s0→s1, then left face back
    std::vector<Vec2> faceR;  // s0→s1, offset −h
    std::vector<Vec2> faceL;  // s0→s1, offset +h
    double s0 = 0;
    double s1 = 0;
    bool startEdgeVisible = true;
    bool endEdgeVisible = true;
};

class BIMContext {
public:
    struct Model {
        std::optional<std::int64_t> level;  // none: all levels
        double tol = 2;                     // joining tolerance: 2 mm in drawing units
        std::unordered_map<std::int64_t, WallFrame> frames;
        std::unordered_map<std::int64_t, WallJoinInfo> joins;
        // Openings by host wall id: the wall's own in document order, then
        // curtain walls set into it and the openings of a parent wall copied
        // onto its parts.
        std::unordered_map<std::int64_t, std::vector<BIMElement>> openings;
        std::unordered_map<std::int64_t, CurtainCorners::Ends> curtainCorners;
        std::unordered_map<std::int64_t, WallJoinModes> joinModes;
        std::unordered_map<std::int64_t, double> levelElevations;
        std::unordered_map<std::int64_t, std::shared_ptr<const RoofShape>> roofs;
        std::vector<std::int64_t> roofOrder;  // roof ids in document order
        BoxTree roofBoxes;                    // boxes of their boundaries, by position in roofOrder
        std::unordered_map<std::int64_t, std::size_t> elementIndex;  // first position of each id
        bool hasShapedWalls = false;
        // Only when some wall is shaped: the wall ids ascending and a box tree
        // of their bodies (axis and stored ends, grown by h and 2 tolerances),
        // by position in shapedWallOrder.
        std::vector<std::int64_t> shapedWallOrder;
        BoxTree shapedWallBoxes;
    };

    explicit BIMContext(const ZorvaDocument& doc, std::optional<std::int64_t> level = std::nullopt);
    // The context of `doc` with a model built from a document that agrees in
    // its elements, levels and units.
    BIMContext(const ZorvaDocument& doc, std::shared_ptr<const Model> model);

    // The context over all levels of the document. The last one built is
    // kept under a lock and handed out again while the document agrees with
    // it (shared storage first, then values).
    static std::shared_ptr<const BIMContext> shared(const ZorvaDocument& doc);
    static bool sameModelInputs(const ZorvaDocument& a, const ZorvaDocument& b);

    const ZorvaDocument& doc() const { return doc_; }
    const Model& model() const { return *model_; }
    const std::shared_ptr<const Model>& modelPointer() const { return model_; }
    double tol() const { return model_->tol; }
    bool hasShapedWalls() const { return model_->hasShapedWalls; }
    // The frames whose body boxes meet the box, by ascending wall id; empty
    // when no wall is shaped.
    std::vector<const WallFrame*> wallsNear(const BBox2& box) const;

    const WallFrame* frame(std::int64_t id) const;
    // The computed join, or the square ends of the unjoined wall.
    WallJoinInfo join(const WallFrame& f) const;
    const std::string& joinMode(std::int64_t id, bool atStart) const;
    // 0 for a level the document does not have.
    double levelElevation(std::int64_t level) const;
    const std::vector<BIMElement>& openingsOf(std::int64_t wallId) const;
    const CurtainCorners::Ends* curtainCorners(std::int64_t id) const;
    const BIMElement* element(std::int64_t id) const;
    // Whether a layer of that name (ignoring case) exists and is hidden or frozen.
    bool layerHidden(std::string_view name) const;
    // Whether any drawing entity carries the prop "shaft" = "1".
    bool hasShafts() const { return hasShafts_; }
    // The usable shaft outlines, read once per context, in entity order.
    const std::vector<ShaftLoop>& shafts() const { return shafts_; }
    // The hosted skylight outlines, read once per context.
    const std::vector<ShaftLoop>& skylights() const { return skylights_; }
    // The shaft and skylight holes of a slab or roof whose outline box is `near`.
    std::vector<std::vector<Vec2>> holesOf(const BIMElement& e, const BBox2& near = Shafts::kEverywhere) const {
        return Shafts::holes(e, doc_, shafts_, skylights_, near);
    }
    // The faces of a roof element, worked out once; null for other ids.
    const RoofShape* roof(std::int64_t id) const;
    // The ids of the roofs whose boundary box meets the box, in document order.
    std::vector<std::int64_t> roofsNear(const BBox2& box) const;

    // The closed plan outline after joins: start-right, end-right, end-left,
    // start-left, no repeated point.
    std::vector<Vec2> outline(const WallFrame& f) const;
    // The runs cut by hosted openings of positive width (only those whose
    // ids are in `only`, when given), ordered along the wall, merged where
    // they meet.
    std::vector<WallCut> cuts(const WallFrame& f, const std::set<std::int64_t>* only = nullptr) const;
    std::vector<WallPiece> pieces(const WallFrame& f, const std::set<std::int64_t>* only = nullptr) const;
    // The ids of the wall's openings that pass through it (no niches).
    std::set<std::int64_t> throughOpenings(std::int64_t wallId) const;

private:
    void indexDocument();

    ZorvaDocument doc_;
    std::shared_ptr<const Model> model_;
    std::unordered_map<std::string, bool> layerHidden_;  // folded name → hidden or frozen (first match)
    bool hasShafts_ = false;
    std::vector<ShaftLoop> shafts_;
    std::vector<ShaftLoop> skylights_;
};

}  // namespace zorva
