#include "engine/Model/ProjectInfo.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

double mm(Units u) {
    switch (u) {
        case Units::millimeters: return 1;
        case Units::centimeters: return 10;
        case Units::meters: return 1000;
        case Units::inches: return 25.4;
        case Units::feet: return 304.8;
    }
    return 1;
}

std::string_view abbreviation(Units u) {
    switch (u) {
        case Units::millimeters: return "mm";
        case Units::centimeters: return "cm";
        case Units::meters: return "m";
        case Units::inches: return "in";
        case Units::feet: return "ft";
    }
    return "mm";
}

void hashAppend(Hasher& h, const ProjectInfo& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.number);
    hashAppend(h, v.client);
    hashAppend(h, v.address);
    hashAppend(h, v.author);
    hashAppend(h, v.latitude);
    hashAppend(h, v.longitude);
    hashAppend(h, v.northAngle);
    hashAppend(h, v.elevation);
    hashAppend(h, v.timeZone);
}

void hashAppend(Hasher& h, Units v) { hashAppend(h, enumName(v)); }

boost::json::value toJson(const ProjectInfo& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("number", v.number)
        .set("client", v.client)
        .set("address", v.address)
        .set("author", v.author)
        .set("latitude", v.latitude)
        .set("longitude", v.longitude)
        .set("northAngle", v.northAngle)
        .set("elevation", v.elevation)
        .setOptional("timeZone", v.timeZone);
    return w.take();
}

void fromJson(const boost::json::value& j, ProjectInfo& v) {
    // Every key falls back to the default of a new record, whatever `v` held.
    const ProjectInfo d;
    Json::ObjectReader r(j);
    r.orDefault("name", v.name, d.name);
    r.orDefault("number", v.number, d.number);
    r.orDefault("client", v.client, d.client);
    r.orDefault("address", v.address, d.address);
    r.orDefault("author", v.author, d.author);
    r.orDefault("latitude", v.latitude, d.latitude);
    r.orDefault("longitude", v.longitude, d.longitude);
    r.orDefault("northAngle", v.northAngle, d.northAngle);
    r.orDefault("elevation", v.elevation, d.elevation);
    r.optional("timeZone", v.timeZone);
}

}  // namespace zorva
