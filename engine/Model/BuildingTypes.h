#pragma once
// Element types of the building model: the layered build-ups of walls and of
// floors and roofs, and the view templates that set a view's drawing variables
// in one step. Door and window types are in OpeningTypes.h. Thicknesses are
// drawing units.

#include "engine/Math/Hash.h"
#include "engine/Model/OpeningTypes.h"

#include <boost/json/fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct WallType {
    // One layer of a build-up; slab types use the same record.
    struct Ply {
        std::string material;  // normally a row of the material table; not checked
        double thickness = 0;
        // Free text ("Structure", "Thermal", "Finish", "Membrane", "Substrate",
        // "Air", "Screed", "Ceiling"); only "Finish" and "Structure" mean
        // anything to the derived thicknesses, matched case-sensitively.
        std::string function;

        friend bool operator==(const Ply&, const Ply&) = default;
    };

    std::string name;
    std::vector<Ply> plies;  // across the wall, from one face to the other

    // Sum of the ply thicknesses; 0 without plies.
    double thickness() const;

    // The four built-in wall types; built once, never changed.
    static const std::vector<WallType>& library();

    friend bool operator==(const WallType&, const WallType&) = default;
};

struct SlabType {
    // One ply placed below the slab's top face (height 0): for plies of
    // positive thickness, top >= bottom and both are 0 or negative.
    struct Band {
        WallType::Ply ply;
        double top = 0;
        double bottom = 0;

        friend bool operator==(const Band&, const Band&) = default;
    };

    std::string name;
    std::vector<WallType::Ply> plies;  // from the top face downwards
    std::string usage;                 // "floor" or "roof"

    double thickness() const;
    // The unbroken run of "Finish" plies at the top; a finish below another
    // ply does not count.
    double finishThickness() const;
    // Every "Structure" ply, wherever it lies.
    double structureThickness() const;
    // One band per ply, in ply order, touching without gaps; the last bottom is
    // -thickness(). A negative ply gives a band whose bottom is above its top.
    std::vector<Band> bands() const;

    // The five built-in slab and roof types; built once, never changed.
    static const std::vector<SlabType>& library();

    friend bool operator==(const SlabType&, const SlabType&) = default;
};

// A named set of drawing-variable values and layers to hide, laid onto a view
// in one step. Applying and capturing belong with the document.
struct ViewTemplate {
    std::string name;
    // Drawing-variable name to value; an empty value removes the variable.
    std::map<std::string, std::string> settings;
    std::vector<std::string> hiddenLayers;

    // The 22 drawing variables a capture takes, in order.
    static const std::vector<std::string>& keys();

    // A copy of the document with the settings laid on (an empty value removes
    // the variable) and the named layers hidden; never shows a layer.
    ZorvaDocument apply(const ZorvaDocument& doc) const;
    // A template of the document's current values of `keys()` and, when
    // asked, the names of its hidden layers.
    static ViewTemplate capture(std::string name, const ZorvaDocument& doc, bool hiddenLayers);
    // The five built-in templates; built once, never changed.
    static const std::vector<ViewTemplate>& library();

    friend bool operator==(const ViewTemplate&, const ViewTemplate&) = default;
};

void hashAppend(Hasher& h, const WallType::Ply& v);
void hashAppend(Hasher& h, const WallType& v);
void hashAppend(Hasher& h, const SlabType& v);
void hashAppend(Hasher& h, const ViewTemplate& v);

// Ply: all three keys required. WallType: "name" and "plies" required.
boost::json::value toJson(const WallType::Ply& v);
void fromJson(const boost::json::value& j, WallType::Ply& v);
boost::json::value toJson(const WallType& v);
void fromJson(const boost::json::value& j, WallType& v);
// Only "name" is required: missing plies read as none, a missing usage as "floor".
boost::json::value toJson(const SlabType& v);
void fromJson(const boost::json::value& j, SlabType& v);
// Only "name" is required: missing settings and hidden layers read as empty.
boost::json::value toJson(const ViewTemplate& v);
void fromJson(const boost::json::value& j, ViewTemplate& v);

}  // namespace zorva
