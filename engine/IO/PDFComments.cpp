// A reviewer's comments on a PDF page, and their import as review markups.
//
// Comments are annotation dictionaries in a page's "Annots" array; each
// becomes one record (kind, rectangle, text, author, date, drawn shapes, in
// page points). The markup import places them with the plot scale and
// origin and links each to the elements and objects under its rectangle.

#include "engine/Commands/Markups.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/RandomUuid.h"
#include "engine/IO/PDFImport.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <cstdio>
#include <random>

namespace zorva::PDFImport {

namespace {

std::vector<Vec2> pdfPointPairs(const std::vector<double>& v) {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
    return out;
}

// "D:20240501123456+02'00'" -> "2024-05-01T12:34:56Z".
std::string pdfDate(const std::string& raw) {
    if (raw.rfind("D:", 0) != 0 || raw.size() < 16) return raw;
    const std::string c = raw.substr(2);
    return c.substr(0, 4) + "-" + c.substr(4, 2) + "-" + c.substr(6, 2) + "T" + c.substr(8, 2) + ":" +
           c.substr(10, 2) + ":" + c.substr(12, 2) + "Z";
}


std::string pdfLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

std::vector<Annotation> annotations(PDFFile& pdf, int page) {
    std::vector<Annotation> out;
    const auto& pages = pdf.pages();
    if (page < 1 || std::size_t(page) > pages.size()) return out;
    const PDFDict& dict = pages[std::size_t(page) - 1].dict;
    auto annots = dict.find("Annots");
    if (annots == dict.end()) return out;
    const PDFObj* list = pdf.resolve(&annots->second);
    if (!list || list->kind != PDFObj::Kind::array) return out;
    for (const PDFObj& element : *list->array) {
        const PDFObj* annot = pdf.resolve(&element);
        if (!annot || (annot->kind != PDFObj::Kind::dict && annot->kind != PDFObj::Kind::stream)) continue;
        const PDFObj* subtype = annot->find("Subtype");
        if (!subtype || subtype->kind != PDFObj::Kind::name) continue;
        const std::string& kind = subtype->text;
        if (kind == "Popup" || kind == "Link" || kind == "Widget") continue;
        auto rect = pdfBox(pdf, annot->find("Rect"));
        if (!rect) continue;
        auto str = [&](std::string_view key) {
            const PDFObj* v = pdf.resolve(annot->find(key));
            return v && v->kind == PDFObj::Kind::str ? PDFFile::text(v->text) : std::string();
        };
        auto points = [&](std::string_view key) { return pdfPointPairs(pdfNumbers(pdf, annot->find(key))); };
        Annotation a;
        a.subtype = kind;
        a.rect = *rect;
        if (kind == "Ink") {
            if (const PDFObj* ink = pdf.resolve(annot->find("InkList")); ink && ink->kind == PDFObj::Kind::array)
                for (const PDFObj& stroke : *ink->array) a.shapes.push_back(pdfPointPairs(pdfNumbers(pdf, &stroke)));
        } else if (kind == "Line") {
            a.shapes.push_back(points("L"));
        } else if (kind == "Polygon" || kind == "PolyLine") {
            a.shapes.push_back(points("Vertices"));
        } else if (kind == "Highlight" || kind == "Underline" || kind == "StrikeOut" || kind == "Squiggly") {
            const auto q = points("QuadPoints");
            for (std::size_t i = 0; q.size() >= 4 && i + 3 < q.size(); i += 4)
                a.shapes.push_back({q[i], q[i + 1], q[i + 3], q[i + 2], q[i]});
        }
        a.contents = str("Contents");
        a.author = str("T");
        const std::string modified = str("M");
        a.date = pdfDate(modified.empty() ? str("CreationDate") : modified);
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::string> importMarkups(PDFFile& pdf, int page, ZorvaDocument& doc, const PDFImportOptions& options,
                                       std::optional<std::int64_t> level) {
    std::vector<std::string> ids;
    const auto comments = annotations(pdf, page);
    if (comments.empty()) return ids;
    const BBox2& media = pdf.pages()[std::size_t(page) - 1].mediaBox;
    const std::int64_t onLevel = level.value_or(doc.currentLevel);
    for (const Annotation& comment : comments) {
        const Vec2 a = options.map(comment.rect.min, media), b = options.map(comment.rect.max, media);
        const BBox2 box(std::vector<Vec2>{a, b});
        std::vector<std::int64_t> linked;
        for (const BIMElement& e : doc.elements)
            if (e.level == onLevel && e.geometry.kind() != BIMGeometry::Case::space &&
                PlanRepresentation::bounds(e, doc).intersects(box))
                linked.push_back(e.id);
        for (const Entity& e : doc.entities) {
            if (e.layer == "MARKUP") continue;
            const BBox2 bounds = GeometryOps::bounds(e.geometry, &doc);
            if (!bounds.isEmpty() && box.contains(bounds.center())) linked.push_back(e.id);
        }
        const std::string id = randomUuid();
        const double w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
        const double s = std::max({w, h, 1.0});
        const Vec2 center = (a + b) / 2;

        if (!doc.layerIndex("MARKUP")) {
            Layer layer;
            layer.name = "MARKUP";
            layer.color = RGBA{0.93, 0.2, 0.2, 1};
            layer.linetype = "Continuous";
            layer.lineweight = 0.35;
            layer.visible = true;
            layer.plot = true;
            doc.layers.mut().push_back(std::move(layer));
        }
        std::map<std::string, std::string> props{
            {"markup", id},
            {"author", comment.author.empty() ? Markups::author(doc) : comment.author},
            {"date", comment.date.empty() ? Markups::now() : comment.date},
            {"status", "open"},
            {"comment", comment.contents.empty() ? "(" + comment.subtype + ")" : comment.contents},
            {"title", comment.subtype == "Text" || comment.subtype == "FreeText"
                          ? "PDF note"
                          : "PDF " + pdfLowerAscii(comment.subtype)},
            {"view", fmt(center.x, 4) + "," + fmt(center.y, 4) + "," + fmt(std::max(w / 1.6, h) * 1.4, 4)},
            {"level", std::to_string(onLevel)},
        };
        if (!linked.empty()) {
            std::string list;
            for (std::int64_t l : linked) list += (list.empty() ? "" : ",") + std::to_string(l);
            props["elements"] = list;
        }
        auto markupEntity = [&](Geometry geometry, std::map<std::string, std::string> entityProps) {
            Entity e;
            e.layer = "MARKUP";
            e.geometry = std::move(geometry);
            e.props = std::move(entityProps);
            doc.add(std::move(e));
        };
        const std::string note = Markups::noteText(props);
        markupEntity(Markups::cloud(a, b, s * 0.125), std::move(props));
        TextGeom text;
        text.position = {std::max(a.x, b.x) + s / 25, std::max(a.y, b.y)};
        text.height = s / 25;
        text.width = s * 1.5;
        text.content = note;
        text.style = "Standard";
        text.valign = VAlign::top;
        markupEntity(std::move(text), {{"markupNote", id}, {"status", "open"}});
        for (const auto& shape : comment.shapes) {
            if (shape.size() < 2) continue;
            std::vector<Vec2> mapped;
            for (Vec2 p : shape) mapped.push_back(options.map(p, media));
            markupEntity(PolylineGeom::fromPoints(mapped, false), {{"markupSketch", id}});
        }
        ids.push_back(id);
    }
    return ids;
}

}  // namespace zorva::PDFImport
