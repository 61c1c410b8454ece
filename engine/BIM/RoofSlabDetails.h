#pragma once
// Roofs and slabs meshed with their build-up: the plies of the element's
// slab type become bands through its thickness (scaled to fill it), each
// band is a closed shell with the shaft and skylight holes cut through it,
// and bands of one material make one group, in order of first appearance.
// A roof's eaves carry the fascia, gutter and soffit its props ask for.
// Eave sizes in props are millimetres; a value that is no finite number is
// unreadable, so the detail's default applies.

#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/RoofShapes.h"

#include <string>
#include <vector>

namespace zorva {

class BIMContext;

namespace SlabDetails {

struct Band {
    std::string material;
    double top = 0;     // depth below the top surface
    double bottom = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

std::vector<Band> bands(const BIMElement& e, double thickness, const ZorvaDocument& doc);
GroupList groups(const BIMElement& e, const SlabGeom& s, double elev, const BIMContext& ctx);

}  // namespace SlabDetails

namespace RoofDetails {

struct Band {
    std::string material;
    double lo = 0;  // above the underside, vertically
    double hi = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

struct EdgeSpec {
    double fasciaDepth = 0;
    double fasciaThickness = 0;
    double gutterSize = 0;
    std::string gutterProfile;
    bool soffit = false;
    friend bool operator==(const EdgeSpec&, const EdgeSpec&) = default;
};

// A horizontal eave edge with the eave outline on its left, at face height z.
struct EaveEdge {
    Vec2 start, end;
    double z = 0;
    friend bool operator==(const EaveEdge&, const EaveEdge&) = default;
};

// Drawing units per millimetre of the document.
double unitFactor(const ZorvaDocument& doc);
// A prop read as a number: blanks and tabs around it ignored; none for a
// missing key or a text that is no finite number.
std::optional<double> propNumber(const BIMElement& e, const std::string& key);

std::vector<Band> bands(const BIMElement& e, double thickness, const ZorvaDocument& doc);
void shell(const RoofShape& shape, double zb, double lo, double hi, const std::vector<std::vector<Vec2>>& holes,
           MeshAcc& acc);
EdgeSpec edgeSpec(const BIMElement& e, double unit);
std::vector<EaveEdge> eaveEdges(const RoofShape& shape, bool flat);
GroupList edgeGroups(const BIMElement& e, const RoofShape& shape, double zb, double tv, bool flat, const EdgeSpec& spec,
                     double overhang, double unit);
GroupList groups(const BIMElement& e, const RoofGeom& g, double elev, const BIMContext& ctx);

// The roof face under a plan point: its gradient, the absolute height of
// the roof's underside there and the roof's vertical thickness.
struct FaceUnder {
    Vec2 grad;
    double zUnder = 0;
    double tv = 0;
};
std::optional<FaceUnder> face(Vec2 p, const BIMElement& roof, const ZorvaDocument& doc);
// A skylight's outer outline and the inner one inset by the frame width
// (min(quarter of the smaller side, 80 mm)).
std::pair<std::vector<Vec2>, std::vector<Vec2>> skylightOutlines(const ComponentGeom& c, double unit);
// The frame and the glass, tilted with the host roof's face under the skylight.
GroupList skylightGroups(const BIMElement& e, const ComponentGeom& c, const ZorvaDocument& doc);

}  // namespace RoofDetails
}  // namespace zorva
