#include "engine/IO/GISFormats.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/GISImportError.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/XmlEvents.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/Terrain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zorva {

namespace fs = std::filesystem;

// ---- building heights ------------------------------------------------------------

namespace {

// "12 m" → 12, "40 ft" → 12.192, "12,5" → 12.5; a sign or letter first → none.
std::optional<double> osmTagNumber(const std::map<std::string, std::string>& tags, const char* key) {
    const auto it = tags.find(key);
    if (it == tags.end()) return std::nullopt;
    const std::string t = TextCase::lower(trimBlanks(it->second));
    std::string run;
    for (char c : t) {
        if (!isAsciiDigit(c) && c != '.' && c != ',') break;
        run += c == ',' ? '.' : c;
    }
    std::optional<double> v = TextValues::decimal(run);
    if (!v) return std::nullopt;
    if (t.ends_with("ft") || t.ends_with("'")) *v *= 0.3048;
    return v;
}

}  // namespace

std::optional<double> OSMImporter::height(const std::map<std::string, std::string>& tags) {
    for (const char* key : {"height", "building:height", "HEIGHT"})
        if (auto v = osmTagNumber(tags, key)) return v;
    std::optional<double> levels = osmTagNumber(tags, "building:levels");
    if (!levels) levels = osmTagNumber(tags, "LEVELS");
    if (!levels) return std::nullopt;
    return *levels * 3 + osmTagNumber(tags, "roof:height").value_or(0);
}

// ---- shapefiles ------------------------------------------------------------------

namespace {

// Every read below is bounded by the caller against the data size first.
std::int32_t shpBigInt(std::string_view d, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data() + at);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                                     std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]));
}

std::uint32_t shpLittleU32(std::string_view d, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data() + at);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::int32_t shpLittleInt(std::string_view d, std::size_t at) { return static_cast<std::int32_t>(shpLittleU32(d, at)); }

std::uint16_t shpLittleU16(std::string_view d, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data() + at);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

double shpDouble(std::string_view d, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string dbfText(std::string_view bytes) {
    if (Utf8::isValid(bytes)) return std::string(bytes);
    std::string out;  // ISO Latin-1: every byte is its own code point
    for (unsigned char c : bytes) Utf8::append(out, c);
    return out;
}

// The height attributes a record may carry, compared in upper case.
bool isShpHeightName(std::string_view upper) {
    for (std::string_view n : {"ELEV", "ELEVATION", "CONTOUR", "Z", "HEIGHT_M", "ALT", "ALTITUDE"})
        if (upper == n) return true;
    return false;
}

struct ShpReading {
    std::string_view data;
    GeoMapper mapper;
    double scale = 1;  // metres to drawing units
    std::string layer;
    bool masses = false;
    std::vector<Entity> out;

    Entity entity(Geometry geometry, const std::map<std::string, std::string>& attrs) const {
        Entity e;
        e.layer = layer;
        e.geometry = std::move(geometry);
        e.props = attrs;
        return e;
    }

    void points(std::size_t at, std::size_t length, int type, const std::map<std::string, std::string>& attrs) {
        if (length < 20) return;
        Entity e = entity(Geometry(mapper.map(shpDouble(data, at + 4), shpDouble(data, at + 12))), attrs);
        if (type == 11 && length >= 28) e.props["z"] = fmt(shpDouble(data, at + 20) * scale, 6);
        out.push_back(std::move(e));
    }

    void multipoint(std::size_t at, std::size_t length, int type, const std::map<std::string, std::string>& attrs) {
        if (length < 40) return;
        const std::int32_t count = shpLittleInt(data, at + 36);
        // The count is checked against the bytes present before any point is read.
        if (count < 0 || static_cast<std::uint64_t>(count) * 16 > length - 40) return;
        const std::size_t n = static_cast<std::size_t>(count);
        const std::size_t zAt = at + 40 + n * 16 + 16;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t p = at + 40 + i * 16;
            Entity e = entity(Geometry(mapper.map(shpDouble(data, p), shpDouble(data, p + 8))), attrs);
            if (type == 18 && zAt + (i + 1) * 8 <= at + length) e.props["z"] = fmt(shpDouble(data, zAt + i * 8) * scale, 6);
            out.push_back(std::move(e));
        }
    }

    void polyShape(std::size_t at, std::size_t length, int type, const std::map<std::string, std::string>& attrs) {
        if (length < 44) return;
        const std::int32_t partCount = shpLittleInt(data, at + 36), pointCount = shpLittleInt(data, at + 40);
        if (partCount <= 0 || pointCount <= 0) return;
        const std::uint64_t parts = static_cast<std::uint64_t>(partCount), n = static_cast<std::uint64_t>(pointCount);
        if (parts * 4 + n * 16 > length - 44) return;
        const std::size_t pointsAt = at + 44 + static_cast<std::size_t>(parts) * 4;
        std::vector<std::int64_t> bounds;
        bounds.reserve(static_cast<std::size_t>(parts) + 1);
        for (std::size_t j = 0; j < parts; ++j) bounds.push_back(shpLittleInt(data, at + 44 + j * 4));
        bounds.push_back(pointCount);
        const std::size_t zAt = pointsAt + static_cast<std::size_t>(n) * 16 + 16;
        const bool hasZ = (type == 13 || type == 15) && zAt + n * 8 <= at + length;
        const bool polygon = type % 10 == 5;
        for (std::size_t j = 0; j < parts; ++j) {
            const std::int64_t start = std::max<std::int64_t>(bounds[j], 0);
            const std::int64_t end = std::min<std::int64_t>(bounds[j + 1], pointCount);
            if (end - start < 2) continue;
            std::vector<Vec2> ring;
            ring.reserve(static_cast<std::size_t>(end - start));
            for (std::int64_t i = start; i < end; ++i) {
                const std::size_t p = pointsAt + static_cast<std::size_t>(i) * 16;
                ring.push_back(mapper.map(shpDouble(data, p), shpDouble(data, p + 8)));
            }
            bool closed = false;
            if (polygon) {
                if (ring.size() >= 3 && std::fabs(ring.front().x - ring.back().x) <= 1e-9 &&
                    std::fabs(ring.front().y - ring.back().y) <= 1e-9)
                    ring.pop_back();
                closed = ring.size() > 2;
            }
            Entity outline = entity(Geometry(PolylineGeom::fromPoints(ring, closed)), attrs);
            if (hasZ) {
                std::vector<double> zs;
                for (std::int64_t i = start; i < end; ++i) zs.push_back(shpDouble(data, zAt + static_cast<std::size_t>(i) * 8) * scale);
                bool flat = true;
                for (double z : zs) flat = flat && std::fabs(z - zs.front()) < 1e-9;
                if (flat) {
                    if (std::fabs(zs.front()) > 1e-12) outline.props["elevation"] = fmt(zs.front(), 6);
                } else {
                    std::vector<std::string> texts;
                    for (double z : zs) texts.push_back(fmt(z, 4));
                    outline.props["vertexZ"] = joinTexts(texts, ",");
                }
            }
            out.push_back(std::move(outline));
            if (polygon && masses && ring.size() > 2) {
                if (const std::optional<double> h = OSMImporter::height(attrs)) {
                    SolidGeom solid;
                    solid.kind = SolidGeom::Kind::extrusion;
                    solid.size = Vec3(1, 1, 1);
                    solid.profile = ring;
                    solid.height = *h * scale;
                    Entity mass = entity(Geometry(std::move(solid)), attrs);
                    mass.layer = layer + "-MASS";
                    out.push_back(std::move(mass));
                }
            }
        }
    }
};

std::optional<std::string> shpSibling(const fs::path& shp, const std::string& extension) {
    for (const std::string& ext : {extension, TextCase::upper(extension)}) {
        fs::path candidate = shp;
        candidate.replace_extension(ext);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) continue;
        std::ifstream in(candidate, std::ios::binary);
        if (!in) return std::nullopt;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::map<std::string, std::string>> Shapefile::readDBF(std::string_view d) {
    std::vector<std::map<std::string, std::string>> rows;
    if (d.size() < 32) return rows;
    const std::uint32_t recordCount = shpLittleU32(d, 4);
    const std::size_t headerLength = shpLittleU16(d, 8), recordLength = shpLittleU16(d, 10);
    std::vector<std::pair<std::string, std::size_t>> fields;
    if (d.size() >= 64)
        for (std::size_t at = 32; at + 32 <= d.size(); at += 32) {
            if (static_cast<unsigned char>(d[at]) == 0x0D || at >= headerLength) break;
            std::string_view name = d.substr(at, 11);
            name = name.substr(0, std::min(name.find('\0'), name.size()));
            fields.emplace_back(std::string(trimBlanks(Utf8::repaired(name))),
                                static_cast<unsigned char>(d[at + 16]));
        }
    if (recordLength == 0) return rows;
    // Rows are appended only once their bytes are present, so a hostile
    // record count costs no memory.
    for (std::uint64_t i = 0; i < recordCount; ++i) {
        const std::uint64_t start = headerLength + i * recordLength;
        if (start + recordLength > d.size()) break;
        std::map<std::string, std::string> row;
        if (d[start] != '*') {
            std::size_t at = static_cast<std::size_t>(start) + 1;
            for (const auto& [name, length] : fields) {
                if (at + length > d.size()) break;
                std::string value(trimBlanks(dbfText(d.substr(at, length))));
                at += length;
                if (!value.empty()) row[name] = std::move(value);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<GeoCRS> Shapefile::crsFromPRJ(std::string_view text) {
    const std::string up = TextCase::upper(text);
    for (std::string_view name : {"MERCATOR_AUXILIARY_SPHERE", "PSEUDO-MERCATOR", "WEB_MERCATOR", "POPULAR VISUALISATION"})
        if (up.find(name) != std::string::npos) return GeoCRS::webMercator();
    // The first "UTM", "_" or " ", "ZONE", "_" or " ", one or two digits,
    // then an optional N or S.
    for (std::size_t at = up.find("UTM"); at != std::string::npos; at = up.find("UTM", at + 1)) {
        std::size_t p = at + 3;
        auto separator = [&](std::size_t i) { return i < up.size() && (up[i] == '_' || up[i] == ' '); };
        if (!separator(p) || up.compare(p + 1, 4, "ZONE") != 0 || !separator(p + 5)) continue;
        p += 6;
        std::size_t digits = 0;
        while (digits < 2 && p + digits < up.size() && isAsciiDigit(up[p + digits])) ++digits;
        if (digits == 0) continue;
        const int zone = std::stoi(up.substr(p, digits));
        if (zone < 1 || zone > 60) return std::nullopt;
        const char letter = p + digits < up.size() ? up[p + digits] : '\0';
        if (letter == 'N') return GeoCRS::utm(zone, true);
        if (letter == 'S') return GeoCRS::utm(zone, false);
        return GeoCRS::utm(zone, up.find("SOUTH") == std::string::npos);
    }
    if (up.starts_with("GEOGCS")) return GeoCRS::wgs84();
    if (up.starts_with("PROJCS")) return GeoCRS::local();
    return std::nullopt;
}

std::vector<Entity> Shapefile::entities(std::string_view shp, const std::optional<std::string>& dbf,
                                        const std::optional<std::string>& prj, const ZorvaDocument& doc,
                                        const GISImportOptions& options) {
    if (shp.size() < 100) throw GISImportError("The .shp file is too short.");
    if (shpBigInt(shp, 0) != 9994) throw GISImportError("Not an ESRI shapefile.");
    const std::vector<std::map<std::string, std::string>> rows = 
        dbf ? readDBF(*dbf) : std::vector<std::map<std::string, std::string>>{};

    std::optional<GeoCRS> crs = options.crs;
    if (!crs && prj) crs = crsFromPRJ(*prj);
    if (!crs) {
        const double xMin = shpDouble(shp, 36), yMin = shpDouble(shp, 44), xMax = shpDouble(shp, 52),
                     yMax = shpDouble(shp, 60);
        const bool degrees = std::fabs(xMin) <= 180 && std::fabs(xMax) <= 180 && std::fabs(yMin) <= 90 &&
                             std::fabs(yMax) <= 90;  // false for a NaN bound
        crs = degrees ? GeoCRS::wgs84() : GeoCRS::local();
    }
    const double unitMM = mm(doc.units);
    const GeoOrigin origin = options.origin.value_or(GeoOrigin{doc.info.latitude, doc.info.longitude});
    ShpReading reading{shp, GeoMapper{*crs, origin.lat, origin.lon, unitMM, options.shift}, 1000 / unitMM,
                       options.layer.value_or("SHP"), options.masses, {}};

    std::size_t at = 100;
    for (std::size_t k = 0; shp.size() - at >= 8; ++k) {
        const std::uint64_t length = static_cast<std::uint32_t>(shpBigInt(shp, at + 4)) * std::uint64_t{2};
        if (length < 4 || at + 8 + length > shp.size()) break;
        const std::size_t content = at + 8;
        at = content + static_cast<std::size_t>(length);
        std::map<std::string, std::string> attrs = k < rows.size() ? rows[k] : std::map<std::string, std::string>{};
        if (!attrs.contains("elevation"))
            for (const auto& [name, value] : attrs)
                if (isShpHeightName(TextCase::upper(name))) {
                    if (auto v = TextValues::decimal(value)) attrs["elevation"] = fmt(*v * reading.scale, 6);
                    break;
                }
        const int type = shpLittleInt(shp, content);
        const std::size_t size = static_cast<std::size_t>(length);
        switch (type) {
            case 1: case 11: case 21: reading.points(content, size, type, attrs); break;
            case 8: case 18: case 28: reading.multipoint(content, size, type, attrs); break;
            case 3: case 5: case 13: case 15: case 23: case 25: reading.polyShape(content, size, type, attrs); break;
            default: break;
        }
    }
    return std::move(reading.out);
}

std::vector<Entity> Shapefile::load(const fs::path& shp, const ZorvaDocument& doc, const GISImportOptions& options) {
    const std::string bytes = FileImport::readBytes(shp);
    std::optional<std::string> prj = shpSibling(shp, "prj");
    if (prj && !Utf8::isValid(*prj)) prj.reset();
    return entities(bytes, shpSibling(shp, "dbf"), prj, doc, options);
}

// ---- OpenStreetMap ---------------------------------------------------------------

namespace {

const char* osmAttribute(const char** attributes, std::string_view key) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (key == a[0]) return a[1];
    return nullptr;
}

std::optional<std::int64_t> osmId(const char** attributes, std::string_view key) {
    const char* v = osmAttribute(attributes, key);
    if (!v) return std::nullopt;
    const std::string_view text(v);
    std::int64_t id = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return id;
}

// Member ways joined end to end into rings, a reversed way turned round.
std::vector<std::vector<std::int64_t>> osmJoinRings(std::vector<std::vector<std::int64_t>> lists) {
    std::vector<std::vector<std::int64_t>> rings;
    std::size_t next = 0;
    std::vector<bool> used(lists.size(), false);
    while (next < lists.size()) {
        std::vector<std::int64_t> chain = std::move(lists[next]);
        used[next] = true;
        while (!chain.empty() && chain.back() != chain.front()) {
            bool grown = false;
            for (std::size_t i = 0; i < lists.size() && !grown; ++i) {
                if (used[i] || lists[i].empty()) continue;
                const std::vector<std::int64_t>& part = lists[i];
                if (part.front() == chain.back()) {
                    chain.insert(chain.end(), part.begin() + 1, part.end());
                } else if (part.back() == chain.back()) {
                    chain.insert(chain.end(), part.rbegin() + 1, part.rend());
                } else {
                    continue;
                }
                used[i] = grown = true;
            }
            if (!grown) break;
        }
        rings.push_back(std::move(chain));
        while (next < lists.size() && used[next]) ++next;
    }
    return rings;
}

struct OSMEmitter {
    const std::map<std::int64_t, OSMParser::LatLon>& nodes;
    GeoOrigin origin;
    double unitMM = 1;
    bool masses = false;
    std::vector<Entity> out;

    void emit(const std::vector<std::int64_t>& refs, const std::map<std::string, std::string>& tags, std::int64_t id) {
        std::vector<Vec2> points;
        const double cosLat = std::cos(kPi * origin.lat / 180);
        for (std::int64_t ref : refs) {
            const auto it = nodes.find(ref);
            if (it == nodes.end()) continue;
            points.emplace_back((it->second.lon - origin.lon) * kPi / 180 * 6378137 * cosLat * 1000 / unitMM,
                                (it->second.lat - origin.lat) * kPi / 180 * 6378137 * 1000 / unitMM);
        }
        if (points.size() < 2) return;
        const bool closed = refs.size() >= 4 && refs.front() == refs.back();
        // The repeated first node closes the way; when that node is missing
        // there is no repeated point to drop.
        if (closed && nodes.contains(refs.back())) points.pop_back();
        auto has = [&](const char* key) { return tags.contains(key); };
        const auto natural = tags.find("natural");
        std::string layer;
        const bool building = has("building") || has("building:part");
        if (building) layer = "OSM-BUILDINGS";
        else if (has("highway")) layer = "OSM-ROADS";
        else if (has("railway")) layer = "OSM-RAIL";
        else if (has("waterway") || (natural != tags.end() && natural->second == "water")) layer = "OSM-WATER";
        else if (closed && (has("landuse") || has("natural") || has("leisure"))) layer = "OSM-AREAS";
        else return;
        Entity outline;
        outline.layer = layer;
        for (const char* key : {"name", "building", "highway", "height", "building:levels", "addr:street",
                                "addr:housenumber", "landuse", "natural", "amenity", "surface", "lanes", "width"})
            if (const auto it = tags.find(key); it != tags.end()) outline.props[key] = it->second;
        outline.props["osmId"] = std::to_string(id);
        const std::optional<double> height = building ? OSMImporter::height(tags) : std::nullopt;
        if (height) outline.props["heightM"] = fmt(*height, 2);
        outline.geometry = Geometry(PolylineGeom::fromPoints(points, closed && points.size() >= 3));
        out.push_back(outline);
        if (!building || !closed || !masses || points.size() < 3) return;
        const double top = height.value_or(9) * 1000;
        const auto minTag = tags.find("min_height");
        const double bottom = minTag == tags.end() ? 0 : TextValues::decimal(minTag->second).value_or(0) * 1000;
        SolidGeom solid;
        solid.kind = SolidGeom::Kind::extrusion;
        solid.origin = Vec3(0, 0, bottom / unitMM);
        solid.size = Vec3(1, 1, 1);
        solid.profile = std::move(points);
        if (GeometryOps::signedArea(solid.profile) < 0) std::reverse(solid.profile.begin(), solid.profile.end());
        const double rise = top / unitMM - bottom / unitMM;
        solid.height = rise <= 1000 / unitMM ? 1000 / unitMM : rise;
        Entity mass = std::move(outline);
        mass.layer = "OSM-MASSES";
        mass.geometry = Geometry(std::move(solid));
        out.push_back(std::move(mass));
    }
};

}  // namespace

void OSMParser::didStartElement(std::string_view name, const char** attributes) {
    if (name == "node") {
        const std::optional<std::int64_t> id = osmId(attributes, "id");
        const char* lat = osmAttribute(attributes, "lat");
        const char* lon = osmAttribute(attributes, "lon");
        const std::optional<double> la = lat ? TextValues::decimal(lat) : std::nullopt;
        const std::optional<double> lo = lon ? TextValues::decimal(lon) : std::nullopt;
        if (id && la && lo) nodes[*id] = LatLon{*la, *lo};
        ctx = "node";
    } else if (name == "way") {
        ways.push_back(Way{osmId(attributes, "id").value_or(0), {}, {}});
        ctx = "way";
    } else if (name == "relation") {
        relations.push_back(Relation{osmId(attributes, "id").value_or(0), {}, {}});
        ctx = "relation";
    } else if (name == "nd") {
        if (ctx == "way" && !ways.empty())
            if (auto ref = osmId(attributes, "ref")) ways.back().refs.push_back(*ref);
    } else if (name == "member") {
        const char* type = osmAttribute(attributes, "type");
        if (ctx == "relation" && !relations.empty() && type && std::string_view(type) == "way")
            if (auto ref = osmId(attributes, "ref")) {
                const char* role = osmAttribute(attributes, "role");
                relations.back().members.push_back(Member{*ref, role ? role : ""});
            }
    } else if (name == "tag") {
        const char* k = osmAttribute(attributes, "k");
        const char* v = osmAttribute(attributes, "v");
        if (!k || !v) return;
        if (ctx == "way" && !ways.empty()) ways.back().tags[k] = v;
        else if (ctx == "relation" && !relations.empty()) relations.back().tags[k] = v;
    }
}

void OSMParser::didEndElement(std::string_view name) {
    if (name == "node" || name == "way" || name == "relation") ctx.clear();
}

std::vector<Entity> OSMImporter::entities(std::string_view xml, const ZorvaDocument& doc,
                                          const GISImportOptions& options) {
    OSMParser parser;
    XmlEvents::Handlers handlers;
    handlers.start = [&](std::string_view name, const char** attributes) { parser.didStartElement(name, attributes); };
    handlers.end = [&](std::string_view name) { parser.didEndElement(name); };
    if (XmlEvents::parse(xml, handlers) || parser.nodes.empty())
        throw GISImportError("Not an OpenStreetMap XML file (no nodes).");
    OSMEmitter emitter{parser.nodes, options.origin.value_or(GeoOrigin{doc.info.latitude, doc.info.longitude}),
                       mm(doc.units), options.masses, {}};
    for (const OSMParser::Way& way : parser.ways) emitter.emit(way.refs, way.tags, way.id);
    std::map<std::int64_t, const OSMParser::Way*> firstWay;
    for (const OSMParser::Way& way : parser.ways) firstWay.emplace(way.id, &way);
    for (const OSMParser::Relation& relation : parser.relations) {
        const auto type = relation.tags.find("type");
        if (type == relation.tags.end() || type->second != "multipolygon") continue;
        std::vector<std::vector<std::int64_t>> lists;
        for (const OSMParser::Member& member : relation.members) {
            if (member.role == "inner") continue;
            if (const auto it = firstWay.find(member.ref); it != firstWay.end()) lists.push_back(it->second->refs);
        }
        for (const auto& ring : osmJoinRings(std::move(lists))) emitter.emit(ring, relation.tags, relation.id);
    }
    return std::move(emitter.out);
}

// ---- elevation grids ------------------------------------------------------------

std::optional<double> ElevationGrid::Grid::value(std::int64_t col, std::int64_t row) const {
    const double v = values[static_cast<std::size_t>(row * ncols + col)];
    if (!std::isfinite(v) || (nodata && std::fabs(v - *nodata) < 1e-9)) return std::nullopt;
    return v;
}

ElevationGrid::Grid ElevationGrid::parse(std::string_view text) {
    std::map<std::string, double> header;
    bool centred = false;
    Grid grid;
    auto gridNumber = [](std::string_view token) { return TextValues::decimal(token); };
    for (std::string_view line : Utf8::lines(text)) {
        std::vector<std::string_view> tokens;
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t end = line.find_first_of(" \t,", at);
            const std::string_view token = line.substr(at, end == std::string_view::npos ? line.size() - at : end - at);
            if (!token.empty()) tokens.push_back(token);
            if (end == std::string_view::npos) break;
            at = end + 1;
        }
        if (tokens.empty()) continue;
        if (!gridNumber(tokens[0])) {
            if (tokens.size() < 2) continue;
            const std::optional<double> v = gridNumber(tokens[1]);
            if (!v) continue;
            const std::string key = TextCase::lower(tokens[0]);
            header[key] = *v;
            if (key.ends_with("center")) centred = true;
            continue;
        }
        // Values are kept as read; their count is capped against the header below.
        for (std::string_view token : tokens) grid.values.push_back(gridNumber(token).value_or(NAN));
    }
    auto key = [&](const char* name) -> std::optional<double> {
        const auto it = header.find(name);
        return it == header.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const std::optional<double> cols = key("ncols"), rows = key("nrows"), cell = key("cellsize");
    auto countOk = [](std::optional<double> v) { return v && std::isfinite(*v) && std::trunc(*v) >= 2 && *v < 9.2e18; };
    const char* unusable = "Not an ESRI ASCII grid (needs ncols, nrows and cellsize).";
    if (!countOk(cols) || !countOk(rows) || !cell || !(*cell > 0)) throw GISImportError(unusable);
    grid.ncols = static_cast<std::int64_t>(*cols);
    grid.nrows = static_cast<std::int64_t>(*rows);
    std::int64_t expected = 0;
    if (__builtin_mul_overflow(grid.ncols, grid.nrows, &expected)) throw GISImportError(unusable);
    if (grid.values.size() < static_cast<std::uint64_t>(expected))
        throw GISImportError("The grid has " + std::to_string(grid.values.size()) + " values, expected " +
                             std::to_string(expected) + ".");
    grid.values.resize(static_cast<std::size_t>(expected));
    grid.cell = *cell;
    grid.xll = key("xllcorner").value_or(key("xllcenter").value_or(0));
    grid.yll = key("yllcorner").value_or(key("yllcenter").value_or(0));
    if (centred) grid.xll -= grid.cell / 2, grid.yll -= grid.cell / 2;
    grid.nodata = key("nodata_value");
    return grid;
}

std::vector<Vec3> ElevationGrid::points(const Grid& grid, double unitMM, std::size_t maxPoints, bool keepCoordinates) {
    const double cells = static_cast<double>(grid.ncols) * static_cast<double>(grid.nrows);
    const std::int64_t step = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(std::sqrt(cells / static_cast<double>(std::max<std::size_t>(maxPoints, 4))))));
    auto taken = [step](std::int64_t count) {
        std::vector<std::int64_t> out;
        for (std::int64_t i = 0; i < count; i += step) out.push_back(i);
        if (out.back() != count - 1) out.push_back(count - 1);
        return out;
    };
    const double k = 1000 / unitMM;
    const double x0 = keepCoordinates ? grid.xll : 0, y0 = keepCoordinates ? grid.yll : 0;
    std::vector<Vec3> out;
    const std::vector<std::int64_t> rows = taken(grid.nrows), cols = taken(grid.ncols);
    for (std::int64_t row : rows)
        for (std::int64_t col : cols)
            if (const std::optional<double> v = grid.value(col, row))
                out.emplace_back((x0 + (static_cast<double>(col) + 0.5) * grid.cell) * k,
                                 (y0 + (static_cast<double>(grid.nrows - row - 1) + 0.5) * grid.cell) * k, *v * k);
    return out;
}

Entity ElevationGrid::topo(const Grid& grid, double unitMM, std::optional<double> interval, std::size_t maxPoints,
                           bool keepCoordinates) {
    const std::vector<Vec3> found = points(grid, unitMM, maxPoints, keepCoordinates);
    const char* tooFew = "The grid has fewer than three valid cells.";
    if (found.size() < 3) throw GISImportError(tooFew);
    std::optional<SolidGeom> solid = Terrain::solid(found);
    if (!solid) throw GISImportError(tooFew);
    Entity e;
    e.layer = "C-TOPO";
    e.geometry = Geometry(std::move(*solid));
    e.props = {{"topo", "1"},
               {"material", "Grass"},
               {"contourInterval", fmt(interval.value_or(1000 / unitMM), 4)},
               {"contourMajor", "5"},
               {"gridOrigin", fmt(grid.xll, 3) + "," + fmt(grid.yll, 3)}};
    return e;
}

// ---- the import rows ------------------------------------------------------------

void GISFormats::install() {
    FileImport::registerReader("shp", [](const FileImport::ImportRequest& request) {
        std::vector<Entity> found = Shapefile::load(request.file, request.reference);
        const std::size_t n = found.size();
        return FileImport::ImportResult{FileImport::wrapEntities(std::move(found), true, request.reference),
                                        std::to_string(n) + " shapefile features"};
    });
    FileImport::registerReader("osm", [](const FileImport::ImportRequest& request) {
        GISImportOptions options;
        options.masses = true;
        std::vector<Entity> found = OSMImporter::entities(FileImport::readBytes(request.file), request.reference, options);
        const std::size_t n = found.size();
        std::size_t buildings = 0;
        for (const Entity& e : found) buildings += e.layer == "OSM-BUILDINGS";
        return FileImport::ImportResult{FileImport::wrapEntities(std::move(found), true, request.reference),
                                        std::to_string(buildings) + " buildings, " + std::to_string(n) +
                                            " OSM features"};
    });
    FileImport::registerReader("asc", [](const FileImport::ImportRequest& request) {
        const ElevationGrid::Grid grid = ElevationGrid::parse(FileImport::readText(request.file));
        std::vector<Entity> one;
        one.push_back(ElevationGrid::topo(grid, mm(request.reference.units), std::nullopt, 40000, false));
        return FileImport::ImportResult{FileImport::wrapEntities(std::move(one), true, request.reference),
                                        "toposurface from a " + std::to_string(grid.ncols) + "\u00D7" +
                                            std::to_string(grid.nrows) + " grid (" + fmt(grid.cell, 2) +
                                            " m cells)"};
    });
}

}  // namespace zorva
