// Text masks to and from DXF background-fill groups and wipeout entities.

#include "engine/Render/TextMaskExchange.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/TextRendering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <set>

namespace zorva::TextMaskExchange {

namespace {

constexpr double kDefaultMaskFactor = 1.5;

// The value of the last group of a code, trimmed of blanks and tabs.
std::optional<std::string_view> maskGroupValue(const std::vector<Group>& groups, std::int64_t code) {
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (it->code != code) continue;
        std::string_view v = it->value;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        return v;
    }
    return std::nullopt;
}

// A decimal integer with an optional sign, the whole text.
std::optional<long long> maskInteger(std::optional<std::string_view> text) {
    if (!text || text->empty() || text->front() == ' ' || text->back() == ' ') return std::nullopt;
    return TextValues::integer(*text);
}

double maskFactor(const std::map<std::string, std::string>& props) {
    const auto it = props.find(std::string(DraftRendering::textMaskProp));
    if (it == props.end()) return kDefaultMaskFactor;
    const auto v = TextValues::number(it->second);
    return v && *v > 0 ? *v : kDefaultMaskFactor;
}

double maskExtent(const std::vector<Vec2>& points, Vec2 d) {
    if (points.empty()) return 0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (Vec2 p : points) {
        const double t = p.x * d.x + p.y * d.y;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return hi - lo;
}

bool isWipeout(const Entity& e) {
    const auto it = e.props.find("wipeout");
    return it != e.props.end() && it->second == "1";
}

}  // namespace

std::map<std::string, std::string> props(const std::vector<Group>& groups) {
    const auto flags = maskInteger(maskGroupValue(groups, 90));
    if (!flags || !(*flags & 3)) return {};
    std::map<std::string, std::string> out;
    const auto factorText = maskGroupValue(groups, 45);
    const auto factor = factorText ? TextValues::number(*factorText) : std::nullopt;
    out[std::string(DraftRendering::textMaskProp)] = factor ? fmt(*factor, 6) : "1.5";
    std::string color = "background";
    if (!(*flags & 2)) {
        if (const auto rgb = maskInteger(maskGroupValue(groups, 421))) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<unsigned>((*rgb / 65536) % 256 + 256) % 256,
                          static_cast<unsigned>((*rgb / 256) % 256 + 256) % 256, static_cast<unsigned>((*rgb % 256 + 256) % 256));
            color = buf;
        } else if (const auto index = maskInteger(maskGroupValue(groups, 63)); index && *index >= 1 && *index <= 255) {
            color = std::to_string(*index);
        }
    }
    out[std::string(DraftRendering::maskColorProp)] = color;
    return out;
}

std::vector<Group> mtextGroups(const std::map<std::string, std::string>& props) {
    if (!props.contains(std::string(DraftRendering::textMaskProp))) return {};
    const double factor = maskFactor(props);
    const auto colorIt = props.find(std::string(DraftRendering::maskColorProp));
    const std::string colorText = colorIt != props.end() ? colorIt->second : "background";
    std::string lower = colorText;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<Group> out;
    if (lower == "background") {
        out = {{90, "3"}, {63, "256"}};
    } else {
        out.push_back({90, "1"});
        const auto color = ColorRef::parse(colorText);
        if (const auto* aci = color ? color->asAci() : nullptr) {
            out.push_back({63, std::to_string(aci->index)});
        } else if (const auto* rgb = color ? color->asRgb() : nullptr) {
            out.push_back({63, "7"});
            out.push_back({421, std::to_string(rgb->r * 65536 + rgb->g * 256 + rgb->b)});
        } else {
            out.push_back({63, "7"});
        }
    }
    out.push_back({45, fmt(factor, 6)});
    out.push_back({441, "0"});
    return out;
}

std::optional<std::vector<Vec2>> boundary(const Entity& entity, const ZorvaDocument& doc) {
    const auto* text = entity.geometry.as<TextGeom>();
    if (!text || !entity.props.contains(std::string(DraftRendering::textMaskProp))) return std::nullopt;
    return DraftRendering::textBox(*text, doc, maskFactor(entity.props));
}

std::vector<Wipeout> wipeouts(const ZorvaDocument& doc) {
    std::vector<Wipeout> out;
    for (const Entity& e : doc.entities) {
        const auto box = boundary(e, doc);
        if (!box || box->size() <= 2) continue;
        Entity w;
        w.layer = e.layer;
        w.geometry = PolylineGeom::fromPoints(*box, true);
        w.props["wipeout"] = "1";
        w.props["maskFor"] = std::to_string(e.id);
        if (auto it = e.props.find(std::string(DraftRendering::maskColorProp)); it != e.props.end())
            w.props[it->first] = it->second;
        out.push_back({e.id, std::move(w)});
    }
    return out;
}

int absorbWipeouts(ZorvaDocument& doc, double tolerance) {
    const std::size_t n = doc.entities.size();
    std::set<std::int64_t> absorbed;
    int count = 0;
    // k: the first entity after i that is not a wipeout, found once per run of wipeouts.
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Entity& w = doc.entities[i];
        const auto* outline = w.geometry.as<PolylineGeom>();
        if (!isWipeout(w) || !outline || outline->vertices.size() < 4) continue;
        if (next <= i) {
            next = i + 1;
            while (next < n && isWipeout(doc.entities[next])) ++next;
        }
        if (next >= n) continue;
        const Entity& target = doc.entities[next];
        const auto* text = target.geometry.as<TextGeom>();
        if (!text || target.props.contains(std::string(DraftRendering::textMaskProp))) continue;
        std::vector<Vec2> points;
        points.reserve(outline->vertices.size());
        for (const PolyVertex& v : outline->vertices) points.push_back(v.p);
        const Vec2 across{std::cos(text->rotation + std::numbers::pi / 2), std::sin(text->rotation + std::numbers::pi / 2)};
        const auto plain = DraftRendering::textBox(*text, doc, 1);
        const double s1 = maskExtent(plain, across);
        if (plain.size() < 4 || !(s1 > 1e-12) || !(text->height > 0)) continue;
        const double factor = (maskExtent(points, across) - s1) / (2 * text->height) + 1;
        if (!(factor >= 0.999999999)) continue;
        const auto box = DraftRendering::textBox(*text, doc, factor);
        const double reach = text->height * tolerance;
        const bool fits = std::all_of(points.begin(), points.end(), [&](Vec2 p) {
            return std::any_of(box.begin(), box.end(), [&](Vec2 c) { return std::hypot(p.x - c.x, p.y - c.y) <= reach; });
        });
        if (!fits) continue;
        const std::string color = [&] {
            const auto it = w.props.find(std::string(DraftRendering::maskColorProp));
            return it != w.props.end() ? it->second : std::string("background");
        }();
        const std::int64_t wipeoutID = w.id;
        Entity& t = doc.entities.mut(next);
        t.props[std::string(DraftRendering::textMaskProp)] = fmt(factor, 6);
        t.props[std::string(DraftRendering::maskColorProp)] = color;
        absorbed.insert(wipeoutID);
        ++count;
    }
    doc.remove(absorbed);
    return count;
}

}  // namespace zorva::TextMaskExchange
