#include "engine/BIM/BIMConstraints.h"

#include "engine/Math/TextValues.h"

#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva::BIMConstraints {

namespace {

double levelElevationOf(const ZorvaDocument& doc, std::int64_t id) {
    const auto l = doc.level(id);
    return l ? l->elevation : 0;
}

std::optional<std::int64_t> attachedId(std::string_view text) {
    while (!text.empty() && (text.front() == '#' || text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '#' || text.back() == ' ')) text.remove_suffix(1);
    std::size_t start = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::int64_t v = 0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), v);
    if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<BIMElement> attached(const BIMElement& e, std::string_view key, const ZorvaDocument& doc) {
    auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    const auto id = attachedId(it->second);
    if (!id || *id == e.id) return std::nullopt;
    return doc.element(*id);
}

std::optional<double> slabTop(const BIMElement& e, Vec2 p, const ZorvaDocument& doc) {
    const auto* s = std::get_if<SlabGeom>(&e.geometry.value);
    if (!s) return std::nullopt;
    const double base = levelElevationOf(doc, e.level) + s->topOffset;
    if (std::fabs(s->slope) <= 1e-9) return base;
    const Vec2 origin = s->slopeOrigin ? *s->slopeOrigin : (s->boundary.empty() ? Vec2{} : s->boundary.front());
    const double run = (p - origin).dot({std::cos(s->slopeDirection), std::sin(s->slopeDirection)});
    return base + run * std::tan(rad(s->slope));
}

std::optional<double> slabBottom(const BIMElement& e, Vec2 p, const ZorvaDocument& doc) {
    const auto top = slabTop(e, p, doc);
    if (!top) return std::nullopt;
    const auto& s = std::get<SlabGeom>(e.geometry.value);
    const double f = std::fabs(s.slope) <= 1e-9 ? 1 : 1 / std::max(0.05, std::cos(rad(s.slope)));
    return *top - s.thickness * f;
}

std::pair<double, double> wallRange(const BIMElement& e, const ZorvaDocument& doc) {
    const auto* w = std::get_if<WallGeom>(&e.geometry.value);
    if (!w) return {0, 0};
    double z0 = levelElevationOf(doc, e.level) + w->baseOffset;
    double z1 = z0 + w->height;
    if (w->topLevel)
        if (const auto top = doc.level(*w->topLevel)) {
            const double c = top->elevation + w->topOffset;
            if (z0 + 1e-6 < c) z1 = c;
        }
    if (const auto base = attached(e, "attachBaseTo", doc))
        if (auto a = slabTop(*base, w->start, doc), b = slabTop(*base, w->end, doc); a && b) {
            const double m = std::min(*a, *b);
            if (m < z1 - 1e-6) z0 = m;
        }
    if (const auto top = attached(e, "attachTopTo", doc))
        if (auto a = slabBottom(*top, w->start, doc), b = slabBottom(*top, w->end, doc); a && b) {
            const double m = std::min(*a, *b);
            if (z0 + 1e-6 < m) z1 = m;
        }
    if (z1 <= z0) z1 = z0;
    return {z0, z1};
}

double cutHeight(const ZorvaDocument& doc) {
    if (const auto text = doc.variable("CUTPLANE"))
        if (const auto v = TextValues::number(*text); v && std::isfinite(*v)) return *v;
    return 1200 / mm(doc.units);
}

}  // namespace zorva::BIMConstraints
