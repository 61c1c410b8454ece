#include "engine/Model/Levels.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

namespace zorva {

bool Level::hasExtents() const {
    return extentStart && extentEnd && extentStart->distance(*extentEnd) > 1e-9;
}

Level::HeadEnds Level::headEnds() const {
    std::string text = TextCase::lower(heads.value_or("end"));
    if (text == "start") return {.start = true, .end = false};
    if (text == "both") return {.start = true, .end = true};
    if (text == "none") return {.start = false, .end = false};
    return {.start = false, .end = true};
}

void hashAppend(Hasher& h, const Level& v) {
    hashAppend(h, v.id);
    hashAppend(h, v.name);
    hashAppend(h, v.elevation);
    hashAppend(h, v.height);
    hashAppend(h, v.extentStart);
    hashAppend(h, v.extentEnd);
    hashAppend(h, v.heads);
    hashAppend(h, v.computationHeight);
}

boost::json::value toJson(const Level& v) {
    Json::ObjectWriter w;
    w.set("id", v.id)
        .set("name", v.name)
        .set("elevation", v.elevation)
        .set("height", v.height)
        .setOptional("extentStart", v.extentStart)
        .setOptional("extentEnd", v.extentEnd)
        .setOptional("heads", v.heads)
        .setOptional("computationHeight", v.computationHeight);
    return w.take();
}

void fromJson(const boost::json::value& j, Level& v) {
    Json::ObjectReader r(j);
    r.required("id", v.id);
    r.required("name", v.name);
    r.required("elevation", v.elevation);
    r.required("height", v.height);
    r.optional("extentStart", v.extentStart);
    r.optional("extentEnd", v.extentEnd);
    r.optional("heads", v.heads);
    r.optional("computationHeight", v.computationHeight);
}

}  // namespace zorva
