#pragma once
// Rows of the layer and line-type tables. Every drafting entity names a layer,
// and through the layer (or its own override) a line type; both tables are
// ordered arrays in the document, looked up by name ignoring letter case.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <boost/json/fwd.hpp>

#include <string>
#include <vector>

namespace zorva {

struct Layer {
    std::string name;      // also the row's identity
    RGBA color;            // taken by entities drawn by layer
    std::string linetype;  // a row of the line-type table; not checked
    double lineweight = 0;  // millimetres
    bool visible = false;
    bool frozen = false;
    bool locked = false;  // objects on the layer may not be edited
    bool plot = false;
    // Percent, 0 (opaque) to 90 as the layer commands set it; stored as given.
    // Renderers also accept a fraction: above 1 is divided by 100, capped at 0.9.
    double transparency = 0;
    std::string description;

    const std::string& id() const { return name; }
    bool isEditable() const { return visible && !frozen && !locked; }

    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Linetype {
    std::string name;
    std::string description;  // by convention a picture of the pattern: "__ . __ ."
    // Drawing units before any line-type scale: a positive element is a dash,
    // a negative one a gap of its absolute length, 0 a dot. Empty, or all
    // zeros, draws a continuous line.
    std::vector<double> pattern;

    // The nine built-in line types, "Continuous" first; built once, never changed.
    static const std::vector<Linetype>& standard();

    // Length of one repeat: the sum of the absolute element lengths.
    double period() const;

    friend bool operator==(const Linetype&, const Linetype&) = default;
};

void hashAppend(Hasher& h, const Layer& v);
void hashAppend(Hasher& h, const Linetype& v);

// Every key is required when reading.
boost::json::value toJson(const Layer& v);
void fromJson(const boost::json::value& j, Layer& v);
boost::json::value toJson(const Linetype& v);
void fromJson(const boost::json::value& j, Linetype& v);

}  // namespace zorva
