#include "engine/Model/Layouts.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

// ---- paper sizes -------------------------------------------------------------

const std::vector<PaperSize>& PaperSize::standard() {
    static const std::vector<PaperSize> table = {
        {"A4", 297, 210},
        {"A3", 420, 297},
        {"A2", 594, 420},
        {"A1", 841, 594},
        {"A0", 1189, 841},
        {"Letter", 279.4, 215.9},
        {"Tabloid", 431.8, 279.4},
        {"ARCH D", 914.4, 609.6},
    };
    return table;
}

void hashAppend(Hasher& h, const PaperSize& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.width);
    hashAppend(h, v.height);
}

boost::json::value toJson(const PaperSize& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("width", v.width).set("height", v.height);
    return w.take();
}

void fromJson(const boost::json::value& j, PaperSize& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("width", v.width);
    r.required("height", v.height);
}

// ---- viewports ---------------------------------------------------------------

Vec2 Viewport::toPaper(Vec2 model) const {
    // A file may hold any scale; NaN fails the test too.
    double s = scale > 0 ? scale : 1;
    return origin + size / 2 + (model - viewCenter) / s;
}

void hashAppend(Hasher& h, const Viewport& v) {
    hashAppend(h, v.origin);
    hashAppend(h, v.size);
    hashAppend(h, v.viewCenter);
    hashAppend(h, v.scale);
    hashAppend(h, v.view);
    hashAppend(h, v.level);
    hashAppend(h, v.title);
}

boost::json::value toJson(const Viewport& v) {
    Json::ObjectWriter w;
    w.set("origin", v.origin)
        .set("size", v.size)
        .set("viewCenter", v.viewCenter)
        .set("scale", v.scale)
        .set("view", v.view)
        .setOptional("level", v.level)
        .set("title", v.title);
    return w.take();
}

void fromJson(const boost::json::value& j, Viewport& v) {
    Json::ObjectReader r(j);
    r.required("origin", v.origin);
    r.required("size", v.size);
    r.required("viewCenter", v.viewCenter);
    r.required("scale", v.scale);
    r.required("view", v.view);
    r.optional("level", v.level);
    r.required("title", v.title);
}

// ---- layouts -----------------------------------------------------------------

void hashAppend(Hasher& h, const Layout& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.paper);
    hashAppend(h, v.viewports);
    hashAppend(h, v.entities);
    hashAppend(h, v.titleBlock);
}

boost::json::value toJson(const Layout& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("paper", v.paper)
        .set("viewports", v.viewports)
        .set("entities", v.entities)
        .set("titleBlock", v.titleBlock);
    return w.take();
}

void fromJson(const boost::json::value& j, Layout& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("paper", v.paper);
    r.required("viewports", v.viewports);
    r.required("entities", v.entities);
    r.required("titleBlock", v.titleBlock);
}

}  // namespace zorva
