#include "engine/Render/ObjectStyles.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawList.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace zorva {

ObjectStyle ObjectStyle::merged(const ObjectStyle& other) const {
    ObjectStyle out = *this;
    if (other.projectionLineweight) out.projectionLineweight = other.projectionLineweight;
    if (other.cutLineweight) out.cutLineweight = other.cutLineweight;
    if (other.color) out.color = other.color;
    if (other.cutFill) out.cutFill = other.cutFill;
    if (other.cutPattern) out.cutPattern = other.cutPattern;
    return out;
}

void hashAppend(Hasher& h, const ObjectStyle& v) {
    hashAppend(h, v.projectionLineweight);
    hashAppend(h, v.cutLineweight);
    hashAppend(h, v.color);
    hashAppend(h, v.cutFill);
    hashAppend(h, v.cutPattern);
}

boost::json::value toJson(const ObjectStyle& v) {
    Json::ObjectWriter w;
    w.setOptional("projectionLineweight", v.projectionLineweight)
        .setOptional("cutLineweight", v.cutLineweight)
        .setOptional("color", v.color)
        .setOptional("cutFill", v.cutFill)
        .setOptional("cutPattern", v.cutPattern);
    return w.take();
}

void fromJson(const boost::json::value& j, ObjectStyle& v) {
    Json::ObjectReader r(j);
    r.optional("projectionLineweight", v.projectionLineweight);
    r.optional("cutLineweight", v.cutLineweight);
    r.optional("color", v.color);
    r.optional("cutFill", v.cutFill);
    r.optional("cutPattern", v.cutPattern);
}

namespace ObjectStyles {

namespace {

using Table = std::map<std::string, ObjectStyle>;

struct TableCache {
    std::mutex lock;
    std::string text;
    std::shared_ptr<const Table> table;
};

Table decode(const std::string& text) {
    Table out;
    try {
        const auto j = Json::parse(text);
        if (!j.is_object()) return {};
        for (const auto& member : j.as_object()) {
            ObjectStyle style;
            fromJson(member.value(), style);
            out[RenderServices::categoryKey(std::string_view(member.key().data(), member.key().size()))] = style;
        }
    } catch (const std::exception&) {
        return {};  // an unreadable table styles nothing
    }
    return out;
}

bool onSegment(Vec2 p, Vec2 a, Vec2 b, double tol) { return GeometryOps::distance(p, a, b) <= tol; }

// True when every point of the stroke lies on the boundary of one of the fills.
bool isCutEdge(const DrawItem::Stroke& stroke, const std::vector<const DrawItem::Fill*>& fills) {
    if (stroke.points.empty() || fills.empty()) return false;
    BBox2 box;
    for (Vec2 p : stroke.points) box.add(p);
    const double tol = 1e-6 * (1 + std::max(box.width(), box.height()));
    for (const auto* fill : fills) {
        bool all = true;
        for (Vec2 p : stroke.points) {
            bool on = false;
            for (const auto& loop : fill->loops) {
                for (std::size_t i = 0; i < loop.size() && !on; ++i)
                    on = onSegment(p, loop[i], loop[(i + 1) % loop.size()], tol);
                if (on) break;
            }
            if (!on) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

std::string number(double v) {
    // Three decimals, halves away from zero, then %g.
    const double rounded = std::round(v * 1000) / 1000;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", rounded == 0 ? 0.0 : rounded);
    return buffer;
}

std::string rgb(const RGBA& c) { return number(c.r) + "," + number(c.g) + "," + number(c.b); }

}  // namespace

const std::vector<std::string>& categories() {
    static const std::vector<std::string> list = {"wall",   "door",  "window",  "opening", "slab", "ceiling",
                                                  "column", "beam",  "roof",    "stair",   "railing", "room",
                                                  "area",   "curtainwall", "component", "grid", "part"};
    return list;
}

std::map<std::string, ObjectStyle> all(const ZorvaDocument& doc) {
    const auto text = doc.variable(variable);
    if (!text) return {};
    static TableCache cache;
    std::lock_guard guard(cache.lock);
    if (!cache.table || cache.text != *text) {
        cache.table = std::make_shared<const Table>(decode(*text));
        cache.text = *text;
    }
    return *cache.table;
}

std::optional<ObjectStyle> style(std::string_view category, const ZorvaDocument& doc) {
    if (!doc.variable(variable)) return std::nullopt;
    const auto table = all(doc);
    if (auto it = table.find(RenderServices::categoryKey(category)); it != table.end()) return it->second;
    return std::nullopt;
}

std::vector<DrawItem> apply(const ObjectStyle& style, const std::vector<DrawItem>& items, const ZorvaDocument* doc) {
    if (style.isEmpty()) return items;
    std::vector<const DrawItem::Fill*> fills;
    for (const auto& item : items)
        if (const auto* f = item.asFill()) fills.push_back(f);
    const bool patterned = style.cutPattern && *style.cutPattern != "SOLID";
    std::vector<DrawItem> out;
    out.reserve(items.size());
    for (const auto& item : items) {
        DrawItem restyled = item;
        if (auto* s = restyled.asStroke()) {
            if (style.color) s->style.color = RGBA(style.color->r, style.color->g, style.color->b, s->style.color.a);
            const bool cut = isCutEdge(*s, fills);
            if (cut && style.cutLineweight) s->style.lineweight = *style.cutLineweight;
            if (!cut && style.projectionLineweight) s->style.lineweight = *style.projectionLineweight;
        } else if (auto* t = restyled.asText()) {
            if (style.color) t->color = RGBA(style.color->r, style.color->g, style.color->b, t->color.a);
        } else if (auto* f = restyled.asFill()) {
            if (style.cutFill) f->color = *style.cutFill;
        }
        out.push_back(std::move(restyled));
        if (patterned && item.asFill()) {
            const RGBA ink = style.color.value_or(RGBA::black);
            const StrokeStyle thin{ink, 0.13, {}};
            const double scale = PlanRepresentation::patternScale(*style.cutPattern, doc);
            for (auto& line : HatchPatterns::lines(item.asFill()->loops, *style.cutPattern, scale, 0))
                out.push_back(DrawItem::stroke(std::move(line), false, thin));
        }
    }
    return out;
}

std::string describe(const ObjectStyle& style) {
    std::vector<std::string> parts;
    if (style.projectionLineweight) parts.push_back("proj " + number(*style.projectionLineweight));
    if (style.cutLineweight) parts.push_back("cut " + number(*style.cutLineweight));
    if (style.color) parts.push_back("colour " + rgb(*style.color));
    if (style.cutFill) parts.push_back("fill " + rgb(*style.cutFill));
    if (style.cutPattern) parts.push_back("pattern " + *style.cutPattern);
    if (parts.empty()) return "(defaults)";
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

void setAll(const std::map<std::string, ObjectStyle>& table, ZorvaDocument& doc) {
    boost::json::object o;
    for (const auto& [category, s] : table)
        if (!s.isEmpty()) o[category] = toJson(s);
    auto& variables = doc.variables.mut();
    if (o.empty()) {
        variables.erase(std::string(variable));
        return;
    }
    variables[std::string(variable)] = Json::write(boost::json::value(std::move(o)), {.sortKeys = true});
}

}  // namespace ObjectStyles
}  // namespace zorva
