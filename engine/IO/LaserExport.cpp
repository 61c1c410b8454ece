// The laser export: entities → geometries in millimetres → engrave and cut
// lists, each joined (end points meet within a millionth of the list's box)
// → the cut list kerf-compensated → path elements on a sheet with a 2 mm
// margin, y turned so the drawing's up is the sheet's top. The project name
// goes into an XML comment, so "--" and a trailing "-" are mended there.

#include "engine/IO/LaserExport.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/IOCommands.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <cmath>
#include <numbers>

namespace zorva {

LaserOptions LaserOptions::from(const ZorvaDocument& doc) {
    LaserOptions o;
    if (auto s = TextValues::number(doc.variable("LASERSCALE")); s && *s > 0) o.scale = *s;
    if (auto k = TextValues::number(doc.variable("LASERKERF")); k && *k >= 0) o.kerf = *k;
    return o;
}

namespace LaserExporter {

namespace {

std::string laserNumber(double v) {
    std::string s = fmt(v, 4);
    return s == "-0" ? "0" : s;
}

// A name safe inside an XML comment: no "--", no trailing "-".
std::string commentSafe(std::string text) {
    for (auto at = text.find("--"); at != std::string::npos; at = text.find("--", at)) text.replace(at, 2, "- ");
    if (!text.empty() && text.back() == '-') text.back() = ' ';
    return text;
}

BBox2 laserBox(const Geometry& g) {
    BBox2 box;
    if (const auto* c = g.as<CircleGeom>()) {
        box.add(c->center - Vec2{c->radius, c->radius});
        box.add(c->center + Vec2{c->radius, c->radius});
        return box;
    }
    for (const auto& run : GeometryOps::tessellate(g))
        for (Vec2 p : run) box.add(p);
    return box;
}

std::vector<Vec2> contourOf(const Geometry& g) {
    const auto kind = g.kind();
    const auto* poly = g.as<PolylineGeom>();
    if (!((poly && poly->closed) || kind == Geometry::Kind::circle || kind == Geometry::Kind::ellipse)) return {};
    auto runs = GeometryOps::tessellate(g);
    return runs.empty() ? std::vector<Vec2>{} : runs.front();
}

bool containsEvenOdd(const std::vector<Vec2>& contour, Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, n = contour.size(); i < n; ++i) {
        const Vec2 a = contour[(i + n - 1) % n], b = contour[i];
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) inside = !inside;
    }
    return inside;
}

struct Sheet {
    BBox2 box;
    std::string point(Vec2 p) const {
        return laserNumber(p.x - box.min.x + 2) + "," + laserNumber(2 + box.max.y - p.y);
    }
    std::optional<std::string> element(const Geometry& g) const {
        if (const auto* l = g.as<LineGeom>()) return "<path d=\"M" + point(l->a) + " L" + point(l->b) + "\"/>";
        if (const auto* c = g.as<CircleGeom>()) {
            const std::string centre = point(c->center);
            const auto comma = centre.find(',');
            return "<circle cx=\"" + centre.substr(0, comma) + "\" cy=\"" + centre.substr(comma + 1) + "\" r=\"" +
                   laserNumber(c->radius) + "\"/>";
        }
        if (const auto* a = g.as<ArcGeom>()) {
            double sweep = std::fmod(a->end - a->start, 2 * std::numbers::pi);
            if (sweep < 0) sweep += 2 * std::numbers::pi;
            const bool large = sweep > std::numbers::pi || sweep < 1e-9;
            const Vec2 s = a->center + Vec2{std::cos(a->start), std::sin(a->start)} * a->radius;
            const Vec2 e = a->center + Vec2{std::cos(a->end), std::sin(a->end)} * a->radius;
            const std::string r = laserNumber(a->radius);
            return "<path d=\"M" + point(s) + " A" + r + "," + r + " 0 " + (large ? "1" : "0") + " 0 " + point(e) + "\"/>";
        }
        if (const auto* p = g.as<PolylineGeom>()) {
            if (p->vertices.empty()) return std::nullopt;
            std::string d = "M" + point(p->vertices[0].p);
            const std::size_t n = p->vertices.size(), segments = p->closed ? n : n - 1;
            for (std::size_t i = 0; i < segments; ++i) {
                const PolyVertex& v = p->vertices[i];
                const Vec2 end = p->vertices[(i + 1) % n].p;
                if (std::fabs(v.bulge) < 1e-12) {
                    d += " L" + point(end);
                } else {
                    const BulgeArc arc = GeometryOps::bulgeArc(v.p, end, v.bulge);
                    const std::string r = laserNumber(arc.radius);
                    d += " A" + r + "," + r + " 0 " + (std::fabs(arc.sweep) > std::numbers::pi ? "1" : "0") + " " +
                         (v.bulge > 0 ? "0" : "1") + " " + point(end);
                }
            }
            if (p->closed) d += " Z";
            return "<path d=\"" + d + "\"/>";
        }
        const auto runs = GeometryOps::tessellate(g);
        if (runs.empty() || runs.front().size() < 2) return std::nullopt;
        std::string d = "M" + point(runs.front()[0]);
        for (std::size_t i = 1; i < runs.front().size(); ++i) d += " L" + point(runs.front()[i]);
        return "<path d=\"" + d + "\"/>";
    }
};

}  // namespace

bool isEngrave(const Entity& entity, const ZorvaDocument& doc) {
    const std::string upper = TextCase::upper(entity.layer);
    for (const char* word : {"ENGRAV", "SCORE", "ETCH"})
        if (upper.find(word) != std::string::npos) return true;
    RGBA c;
    if (const auto* rgb = std::get_if<ColorRef::Rgb>(&entity.color.value)) {
        c = {rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1};
    } else if (const auto* aci = std::get_if<ColorRef::Aci>(&entity.color.value)) {
        c = aciColor(aci->index);
    } else {
        const auto layer = doc.layer(entity.layer);
        if (!layer) return false;
        c = layer->color;
    }
    return c.b > 0.6 && c.r < 0.3 && c.g < 0.5;
}

std::vector<Geometry> compensate(const std::vector<Geometry>& geometries, double kerf) {
    const double half = kerf / 2;
    std::vector<std::vector<Vec2>> contours;
    for (const Geometry& g : geometries) contours.push_back(contourOf(g));
    std::vector<Geometry> out;
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const auto& contour = contours[i];
        if (contour.size() < 3) {
            out.push_back(geometries[i]);
            continue;
        }
        int around = 0;
        for (std::size_t j = 0; j < contours.size(); ++j)
            if (j != i && contours[j].size() >= 3 && containsEvenOdd(contours[j], contour.front())) ++around;
        Vec2 side;
        if (around % 2 == 1) {
            side = GeometryOps::centroid(contour);
        } else {
            BBox2 box;
            for (Vec2 p : contour) box.add(p);
            const double s = std::max(box.width(), box.height());
            side = box.max + Vec2{s + 1, s + 1};
        }
        out.push_back(Modify::offset(geometries[i], half, side).value_or(geometries[i]));
    }
    return out;
}

Result exportOutlines(const ZorvaDocument& doc, const LaserOptions& options) {
    const double f = mm(doc.units) / std::max(1e-12, options.scale);
    std::set<std::string> hidden, wanted;
    for (const auto& layer : doc.layers)
        if (!layer.visible || layer.frozen) hidden.insert(TextCase::lower(layer.name));
    for (const auto& name : options.layers) wanted.insert(TextCase::lower(name));
    Result result;
    std::vector<Geometry> cut, engrave;
    const Transform2D scaleBy{f, 0, 0, f, 0, 0};
    for (const Entity& entity : doc.entities) {
        const std::string layer = TextCase::lower(entity.layer);
        if (!wanted.empty() ? !wanted.contains(layer) : hidden.contains(layer)) continue;
        std::vector<Geometry> pieces;
        switch (entity.geometry.kind()) {
            case Geometry::Kind::line: case Geometry::Kind::circle: case Geometry::Kind::arc:
            case Geometry::Kind::ellipse: case Geometry::Kind::polyline: case Geometry::Kind::spline:
                pieces.push_back(entity.geometry);
                break;
            case Geometry::Kind::insert: case Geometry::Kind::solid:
                for (const auto& run : GeometryOps::tessellate(entity.geometry, &doc))
                    if (run.size() >= 2) pieces.push_back(PolylineGeom::fromPoints(run, false));
                break;
            default: ++result.skipped; continue;
        }
        auto& target = isEngrave(entity, doc) ? engrave : cut;
        for (const Geometry& g : pieces) target.push_back(GeometryOps::transform(g, scaleBy));
    }
    // Ends meet within a millionth of each list's box (Modify::join's rule).
    cut = Modify::join(cut);
    engrave = Modify::join(engrave);
    if (options.kerf > 0) cut = compensate(cut, options.kerf);

    BBox2 box;
    for (const auto* list : {&cut, &engrave})
        for (const Geometry& g : *list)
            if (const BBox2 b = laserBox(g); !b.isEmpty()) box.add(b.min), box.add(b.max);
    if (box.isEmpty()) box = BBox2({0, 0}, {1, 1});
    const Sheet sheet{box};
    result.size = {box.width() + 4, box.height() + 4};

    std::string engraveText, cutText;
    for (const Geometry& g : engrave)
        if (auto e = sheet.element(g)) engraveText += "  " + *e + "\n", ++result.engravePaths;
    for (const Geometry& g : cut)
        if (auto e = sheet.element(g)) cutText += "  " + *e + "\n", ++result.cutPaths;
    const std::string w = laserNumber(result.size.x), h = laserNumber(result.size.y);
    result.svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!-- " + commentSafe(doc.info.name) +
                 " \u2014 laser/CNC outlines from Velquara Zorva Tool; units mm, red = cut, blue = engrave -->\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "mm\" height=\"" + h +
                 "mm\" viewBox=\"0 0 " + w + " " + h + "\">\n"
                 "<g id=\"engrave\" fill=\"none\" stroke=\"#0000FF\" stroke-width=\"0.01\">\n" + engraveText +
                 "</g>\n<g id=\"cut\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"0.01\">\n" + cutText +
                 "</g>\n</svg>\n";
    return result;
}

namespace {

Task<void> laserExportCommand(Editor& ed) {
    LaserOptions options = LaserOptions::from(ed.doc());
    Task<Editor::NumberAnswer> askScale =
        PromptHelpers::getReal(ed, "Drawing units per mm of material (1 = full size, 100 = 1:100 model)", options.scale, {});
    const Editor::NumberAnswer scale = co_await std::move(askScale);
    if (scale.kind == Editor::NumberAnswer::Case::value) options.scale = scale.number;
    Task<Editor::NumberAnswer> askKerf = PromptHelpers::getReal(ed, "Kerf width mm (0 = none)", options.kerf, {});
    const Editor::NumberAnswer kerf = co_await std::move(askKerf);
    if (kerf.kind == Editor::NumberAnswer::Case::value) options.kerf = kerf.number;
    if (!(options.scale > 0) || !(options.kerf >= 0))
        throw CommandError::invalid("Scale must be positive and kerf zero or more.");
    ZorvaDocument doc = ed.doc();
    doc.setVariable("LASERSCALE", fmt(options.scale, 6));
    doc.setVariable("LASERKERF", fmt(options.kerf, 4));
    ed.setDoc(std::move(doc));
    Task<std::filesystem::path> askFile = IOCommands::path(ed, "Enter SVG file name");
    std::filesystem::path file = co_await std::move(askFile);
    if (!file.has_extension()) file += ".svg";
    const Result result = exportOutlines(ed.doc(), options);
    try {
        AtomicWrite::writeFile(file, result.svg);
    } catch (const std::exception& e) {
        throw CommandError::invalid("Cannot write " + file.string() + ": " + e.what());
    }
    ed.print("Wrote laser SVG " + file.string() + ".");
    std::string counts = std::to_string(result.cutPaths) + " cut path(s), " + std::to_string(result.engravePaths) +
                         " engrave path(s), sheet " + fmt(result.size.x, 1) + " \u00D7 " + fmt(result.size.y, 1) + " mm";
    counts += result.skipped > 0 ? "; " + std::to_string(result.skipped) + " text/hatch/other object(s) skipped." : ".";
    ed.print(counts);
}

}  // namespace

CommandDef command() {
    return CommandDef("LASEREXPORT", {"CNCSVG", "LASERSVG", "MAKERCAM"}, "File",
                      "Exports outlines for laser cutters / CNC as a true-size SVG in mm: joined continuous paths, red = "
                      "cut, blue = engrave (layers *ENGRAV*/*SCORE*/*ETCH* or blue objects), optional model scale and "
                      "kerf compensation.",
                      false, laserExportCommand);
}

void registerExport() {
    for (const char* word : {"laser", "lasersvg", "cnc"})
        FileImport::registerExporter(word, [](const ZorvaDocument& doc, const std::filesystem::path& target,
                                              const std::string&) {
            AtomicWrite::writeFile(target, exportOutlines(doc, LaserOptions::from(doc)).svg);
        });
}

}  // namespace LaserExporter
}  // namespace zorva
