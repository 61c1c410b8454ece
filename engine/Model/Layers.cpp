#include "engine/Model/Layers.h"

#include "engine/Math/JsonCoding.h"

#include <cmath>

namespace zorva {

const std::vector<Linetype>& Linetype::standard() {
    static const std::vector<Linetype> table = {
        {"Continuous", "Solid line", {}},
        {"Dashed", "__ __ __", {12, -6}},
        {"Hidden", "_ _ _ _", {6, -3}},
        {"Center", "____ _ ____ _", {30, -6, 6, -6}},
        {"Phantom", "_____ _ _ _____", {30, -6, 6, -6, 6, -6}},
        {"Dot", ". . . .", {0, -3}},
        {"DashDot", "__ . __ .", {12, -3, 0, -3}},
        {"Border", "__ __ . __", {12, -3, 12, -3, 0, -3}},
        {"Divide", "__ . . __", {12, -3, 0, -3, 0, -3}},
    };
    return table;
}

double Linetype::period() const {
    double sum = 0;
    for (double element : pattern) sum += std::fabs(element);
    return sum;
}

void hashAppend(Hasher& h, const Layer& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.color);
    hashAppend(h, v.linetype);
    hashAppend(h, v.lineweight);
    hashAppend(h, v.visible);
    hashAppend(h, v.frozen);
    hashAppend(h, v.locked);
    hashAppend(h, v.plot);
    hashAppend(h, v.transparency);
    hashAppend(h, v.description);
}

void hashAppend(Hasher& h, const Linetype& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.description);
    hashAppend(h, v.pattern);
}

boost::json::value toJson(const Layer& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("color", v.color)
        .set("linetype", v.linetype)
        .set("lineweight", v.lineweight)
        .set("visible", v.visible)
        .set("frozen", v.frozen)
        .set("locked", v.locked)
        .set("plot", v.plot)
        .set("transparency", v.transparency)
        .set("description", v.description);
    return w.take();
}

void fromJson(const boost::json::value& j, Layer& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("color", v.color);
    r.required("linetype", v.linetype);
    r.required("lineweight", v.lineweight);
    r.required("visible", v.visible);
    r.required("frozen", v.frozen);
    r.required("locked", v.locked);
    r.required("plot", v.plot);
    r.required("transparency", v.transparency);
    r.required("description", v.description);
}

boost::json::value toJson(const Linetype& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("description", v.description).set("pattern", v.pattern);
    return w.take();
}

void fromJson(const boost::json::value& j, Linetype& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("description", v.description);
    r.required("pattern", v.pattern);
}

}  // namespace zorva
