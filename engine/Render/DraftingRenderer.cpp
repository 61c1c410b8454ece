// The drafting renderer's entry: the hand-over to graphic styles and
// transparency, complex line types, the decision whether an entity is drawn
// here, annotation-scale visibility and the dispatch by kind.

#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/TableRendering.h"

#include "engine/Geometry/GeometryServices.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/RenderHooks.h"
#include "engine/Render/StrokeFontStyles.h"
#include "engine/Render/TextRendering.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zorva::DraftRendering {

namespace {

bool has(const Entity& e, std::string_view key) { return e.props.find(std::string(key)) != e.props.end(); }

const std::string* prop(const Entity& e, std::string_view key) {
    auto it = e.props.find(std::string(key));
    return it == e.props.end() ? nullptr : &it->second;
}

bool propIs(const Entity& e, std::string_view key, std::string_view value) {
    const auto* v = prop(e, key);
    return v && *v == value;
}

// An image adjustment 0..100 as stored, or its default.
double imageSetting(const Entity& e, std::string_view key, double fallback) {
    const auto* v = prop(e, key);
    if (!v) return fallback;
    const auto n = TextValues::number(*v);
    return n ? std::clamp(*n, 0.0, 100.0) : fallback;
}

bool isCurve(Geometry::Kind kind) {
    using K = Geometry::Kind;
    return kind == K::line || kind == K::circle || kind == K::arc || kind == K::ellipse || kind == K::polyline ||
           kind == K::spline;
}

std::optional<std::vector<DrawItem>> ask(const ItemsFunction& f, const Entity& e, const ZorvaDocument& doc,
                                         const DrawOptions& options, RGBA color, double lineweight) {
    if (!f) return std::nullopt;
    return f(e, doc, options, color, lineweight);
}

// Whether the entity is drawn here at all (the gate before visibility).
bool drawnHere(const Entity& e, const ZorvaDocument& doc) {
    if (e.geometry.as<TextGeom>() && !has(e, "tagOf")) {
        if (auto style = TextStyleFonts::style(e.geometry.as<TextGeom>()->style, doc);
            style && TextStyleFonts::usesStrokes(*style, doc))
            return true;
    }
    if (e.geometry.as<DimensionGeom>()) {
        const auto& custom = renderers().dimensionNeedsCustom;
        if (custom && custom(e, doc)) return true;
    }
    return handles(e);
}

std::mutex backgroundLock;
RGBA background = RGBA::fromHex("#1E1F22");

}  // namespace

Renderers& renderers() {
    static Renderers table;
    return table;
}

std::optional<double> scaleFactor(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t') compact += c;
    auto cut = compact.find(':');
    if (cut == std::string::npos) cut = compact.find('=');
    if (cut == std::string::npos) {
        const auto n = TextValues::number(compact);
        if (n && *n > 0) return n;
        return std::nullopt;
    }
    const auto paper = TextValues::number(std::string_view(compact).substr(0, cut));
    const auto model = TextValues::number(std::string_view(compact).substr(cut + 1));
    if (!paper || !model || !(*paper > 0) || !(*model > 0)) return std::nullopt;
    const double f = *model / *paper;
    if (!std::isfinite(f) || !(f > 0)) return std::nullopt;
    return f;
}

bool annotationVisible(const Entity& e, const ZorvaDocument& doc) {
    const auto* scales = prop(e, annoScalesProp);
    if (!scales) return true;
    const auto all = doc.variable("ANNOALLVISIBLE");
    if (!all || *all != "0") return true;
    double current = 1;
    if (const auto cannoscale = doc.variable("CANNOSCALE"))
        if (auto f = scaleFactor(*cannoscale)) current = *f;
    const double tolerance = current >= 1 ? 1e-9 * current : 1e-9;
    std::string_view rest = *scales;
    while (true) {
        const auto cut = rest.find(';');
        if (const auto piece = rest.substr(0, cut); !piece.empty())
            if (auto f = scaleFactor(piece); f && std::fabs(*f - current) <= tolerance) return true;
        if (cut == std::string_view::npos) return false;
        rest.remove_prefix(cut + 1);
    }
}

bool handles(const Entity& e) {
    if (has(e, annoScalesProp)) return true;
    using K = Geometry::Kind;
    switch (e.geometry.kind()) {
    case K::point: return true;
    case K::text: {
        const auto& text = *e.geometry.as<TextGeom>();
        return has(e, textMaskProp) || propIs(e, textFrameProp, "1") || has(e, textColumnsProp) ||
               text.content.find("\\S") != std::string::npos;
    }
    case K::dimension: return has(e, "dimTol") || has(e, "dimAlt") || has(e, "dimInspect");
    case K::hatch: return has(e, gradientProp) || has(e, hatchOriginProp) || has(e, "patternType");
    case K::insert: return has(e, "xclip") && !propIs(e, "xclipOff", "1");
    case K::leader: return has(e, "mleaderstyle");
    case K::image: {
        const auto& clip = renderers().imageClipActive;
        if (clip && clip(e)) return true;
        return std::fabs(imageSetting(e, "imageBrightness", 50) - 50) > 1e-9 ||
               std::fabs(imageSetting(e, "imageContrast", 50) - 50) > 1e-9 ||
               std::fabs(imageSetting(e, "imageFade", 0)) > 1e-9;
    }
    case K::table: {
        const auto* merge = prop(e, tableMergeProp);
        return (merge && !merge->empty()) || has(e, "tablestyle");
    }
    default: return false;
    }
}

std::optional<std::vector<DrawItem>> items(const Entity& e, const ZorvaDocument& doc, const DrawOptions& options,
                                           RGBA color, double lineweight) {
    const Renderers& r = renderers();
    if (auto styled = ask(r.graphicStyles, e, doc, options, color, lineweight)) return styled;
    if (auto blended = ask(r.transparency, e, doc, options, color, lineweight)) return blended;
    // Complex line types come before the gate: such a curve is drawn by its
    // line type even where its annotation scale would hide it.
    if (isCurve(e.geometry.kind()))
        if (auto along = ask(r.complexLinetype, e, doc, options, color, lineweight)) return along;

    if (!drawnHere(e, doc)) return std::nullopt;
    if (!annotationVisible(e, doc)) return std::vector<DrawItem>{};

    using K = Geometry::Kind;
    switch (e.geometry.kind()) {
    case K::point: {
        const auto mode = TextValues::integer(doc.variable("PDMODE").value_or(""));
        if (!mode || *mode == 0) return std::nullopt;
        return ask(r.point, e, doc, options, color, lineweight);
    }
    case K::text: return textItems(*e.geometry.as<TextGeom>(), e.props, doc, options, color, lineweight);
    case K::dimension: return ask(r.dimension, e, doc, options, color, lineweight);
    case K::hatch: return ask(r.hatch, e, doc, options, color, lineweight);
    case K::insert:
        if (!has(e, "xclip")) return std::nullopt;
        return ask(r.insert, e, doc, options, color, lineweight);
    case K::leader: {
        const auto* name = prop(e, "mleaderstyle");
        if (!name || !doc.variable("MLSTYLE:" + *name)) return std::nullopt;
        return ask(r.leader, e, doc, options, color, lineweight);
    }
    case K::image: return ask(r.image, e, doc, options, color, lineweight);
    case K::table: return ask(r.table, e, doc, options, color, lineweight);
    default: return std::nullopt;
    }
}

RGBA screenBackground() {
    std::lock_guard lock(backgroundLock);
    return background;
}

void setScreenBackground(RGBA color) {
    std::lock_guard lock(backgroundLock);
    background = color;
}

void install() {
    auto& hooks = RenderServices::hooks();
    hooks.draftItems = [](const Entity& e, const ZorvaDocument& doc, const DrawOptions& options, RGBA color,
                          double lineweight) { return items(e, doc, options, color, lineweight); };
    hooks.screenBackground = [] { return screenBackground(); };
    GeometryServices::hooks().textBoxCorners = [](const TextGeom& text, const ZorvaDocument& doc) {
        return TextStyleFonts::boxCorners(text, doc);
    };
    installTableRenderer();
}

}  // namespace zorva::DraftRendering
