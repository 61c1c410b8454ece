// SVG import: the XML events of one document become entities. Each open
// element carries its inherited style (transform to drawing units, paints,
// font size, anchor, hidden flag, layer) on a stack; the content of
// definitions, clip paths, masks, markers, style sheets and the like is
// skipped by depth, so the stack stays balanced.

#include "engine/IO/SVGImporter.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/XmlEvents.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace zorva::SVGImporter {

namespace {

using Attributes = std::map<std::string, std::string, std::less<>>;

struct SvgStyle {
    Transform2D transform;
    std::optional<std::string> stroke;
    std::optional<std::string> fill = std::string("black");
    double fontSize = 16;
    std::string anchor = "start";
    bool hidden = false;
    std::string layer;
};

// Text that reads back to exactly the same double.
std::string exactNumber(double v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string_view svgBlankTrim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

class SvgReader {
public:
    explicit SvgReader(const SVGImportOptions& options) : options_(options) {}

    std::vector<Entity> out;
    bool sawSVG = false;

    void start(std::string_view qualified, const char** rawAttributes) {
        std::string name(qualified.substr(qualified.rfind(':') == std::string_view::npos ? 0 : qualified.rfind(':') + 1));
        name = TextCase::lower(name);
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        static const std::set<std::string, std::less<>> kSkipped = {
            "defs", "symbol", "clippath", "mask", "pattern", "marker", "style", "metadata", "title", "desc",
            "lineargradient", "radialgradient", "filter"};
        if (kSkipped.contains(name)) {
            skipDepth_ = 1;
            return;
        }
        const Attributes attrs = styleAttrs(rawAttributes);
        SvgStyle style = stack_.empty() ? topStyle() : stack_.back();
        if (name == "svg" && !sawSVG) {
            sawSVG = true;
            setUpRoot(attrs);
            style.transform = root_;
        }
        if (auto it = attrs.find("transform"); it != attrs.end()) style.transform = style.transform * parseTransform(it->second);
        if (auto it = attrs.find("stroke"); it != attrs.end() && it->second != "inherit") style.stroke = it->second;
        if (auto it = attrs.find("fill"); it != attrs.end() && it->second != "inherit") style.fill = it->second;
        if (auto size = number(value(attrs, "font-size"))) style.fontSize = *size;
        if (auto anchor = value(attrs, "text-anchor")) style.anchor = *anchor;
        if (value(attrs, "display") == "none" || value(attrs, "visibility") == "hidden") style.hidden = true;
        if (name == "g") {
            auto mode = value(attrs, "inkscape:groupmode");
            if (!mode) mode = value(attrs, "groupmode");
            if (mode == "layer") {
                for (const char* key : {"inkscape:label", "label", "id"})
                    if (auto label = value(attrs, key)) {
                        if (!label->empty()) style.layer = *label;
                        break;
                    }
            }
        }
        stack_.push_back(style);
        if (style.hidden) return;
        shape(name, attrs, style);
    }

    void end(std::string_view qualified) {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        std::string name(qualified.substr(qualified.rfind(':') == std::string_view::npos ? 0 : qualified.rfind(':') + 1));
        name = TextCase::lower(name);
        if (textStyle_ && name == "tspan") flushPiece();
        if (textStyle_ && name == "text") finishText();
        if (!stack_.empty()) stack_.pop_back();
    }

    void characters(std::string_view text) {
        if (skipDepth_ == 0 && textStyle_) textBuffer_ += text;
    }

private:
    const SVGImportOptions& options_;
    std::vector<SvgStyle> stack_;
    int skipDepth_ = 0;
    Transform2D root_;
    double unit_ = 1;
    std::optional<SvgStyle> textStyle_;
    Vec2 textPos_;
    std::vector<std::pair<std::string, std::optional<double>>> textLines_;
    std::string textBuffer_;
    std::optional<double> tspanY_;

    SvgStyle topStyle() const {
        SvgStyle s;
        s.layer = options_.layer;
        return s;
    }

    static std::optional<std::string> value(const Attributes& attrs, std::string_view key) {
        if (auto it = attrs.find(key); it != attrs.end()) return it->second;
        return std::nullopt;
    }

    static Attributes styleAttrs(const char** raw) {
        Attributes attrs;
        for (int i = 0; raw[i]; i += 2) attrs[raw[i]] = raw[i + 1];
        if (auto it = attrs.find("style"); it != attrs.end()) {
            const std::string style = it->second;
            for (std::size_t p = 0; p <= style.size();) {
                const std::size_t semi = std::min(style.find(';', p), style.size());
                const std::string_view piece = std::string_view(style).substr(p, semi - p);
                p = semi + 1;
                const std::size_t colon = piece.find(':');
                if (colon == std::string_view::npos) continue;
                auto trimmed = [](std::string_view s) {
                    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
                    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
                    return s;
                };
                const std::string_view key = trimmed(piece.substr(0, colon)), val = trimmed(piece.substr(colon + 1));
                if (key.empty() || val.empty()) continue;
                attrs[std::string(key)] = std::string(val);
            }
        }
        return attrs;
    }

    void setUpRoot(const Attributes& attrs) {
        auto box = numbers(value(attrs, "viewBox"));
        if (!value(attrs, "viewBox")) box = numbers(value(attrs, "viewbox"));
        const bool counts = box.size() == 4;
        if (options_.scale) {
            unit_ = *options_.scale;
        } else if (auto physical = physicalLength(value(attrs, "width"))) {
            const double plain = number(value(attrs, "width")).value_or(0);
            unit_ = counts && box[2] > 0 ? *physical / box[2] : plain > 0 ? *physical / plain : 1;
        } else {
            unit_ = 1;
        }
        const double minX = counts ? box[0] : 0, minY = counts ? box[1] : 0;
        const double h = counts ? box[3] : number(value(attrs, "height")).value_or(0);
        root_ = {unit_, 0, 0, -unit_, -unit_ * minX, unit_ * (minY + h)};
    }

    static double num(const Attributes& attrs, std::string_view key) { return number(value(attrs, key)).value_or(0); }

    Geometry ellipse(Vec2 centre, double rx, double ry, const Transform2D& t) const {
        const Vec2 c = t.apply(centre);
        const Vec2 h{t.a * rx, t.b * rx}, o{t.c * ry, t.d * ry};
        const double hl = h.length(), ol = o.length();
        if (std::fabs(h.x * o.x + h.y * o.y) < 1e-9 * std::max({1.0, hl * hl, ol * ol})) {
            const bool same = hl <= 1 ? std::fabs(hl - ol) < 1e-9 : std::fabs(hl - ol) < 1e-9 * hl;
            if (same) return CircleGeom{c, hl};
            const bool hLonger = hl >= ol;
            return EllipseGeom{c, hLonger ? h : o, hLonger ? ol / hl : hl / ol, 0, 2 * std::numbers::pi};
        }
        std::vector<Vec2> points;
        for (int j = 0; j < 64; ++j) {
            const double a = j * 2 * std::numbers::pi / 64;
            points.push_back(c + h * std::cos(a) + o * std::sin(a));
        }
        return PolylineGeom::fromPoints(points, true);
    }

    void shape(const std::string& name, const Attributes& attrs, const SvgStyle& style) {
        const Transform2D& t = style.transform;
        const int segments = options_.curveSegments < 3 ? 2 : options_.curveSegments;
        if (name == "path") {
            if (auto d = value(attrs, "d"))
                for (auto& poly : pathPolylines(*d, t, segments)) emit(std::move(poly), style);
        } else if (name == "line") {
            emit(LineGeom{t.apply({num(attrs, "x1"), num(attrs, "y1")}), t.apply({num(attrs, "x2"), num(attrs, "y2")})}, style);
        } else if (name == "polyline" || name == "polygon") {
            const auto v = numbers(value(attrs, "points"));
            std::vector<Vec2> points;
            for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.push_back(t.apply({v[i], v[i + 1]}));
            if (points.size() >= 2) emit(PolylineGeom::fromPoints(points, name == "polygon"), style);
        } else if (name == "circle") {
            const double r = num(attrs, "r");
            if (r > 0) emit(ellipse({num(attrs, "cx"), num(attrs, "cy")}, r, r, t), style);
        } else if (name == "ellipse") {
            const double rx = num(attrs, "rx"), ry = num(attrs, "ry");
            if (rx > 0 && ry > 0) emit(ellipse({num(attrs, "cx"), num(attrs, "cy")}, rx, ry, t), style);
        } else if (name == "rect") {
            rect(attrs, style, segments);
        } else if (name == "text") {
            textStyle_ = style;
            const auto xs = numbers(value(attrs, "x")), ys = numbers(value(attrs, "y"));
            textPos_ = {xs.empty() ? 0 : xs[0], ys.empty() ? 0 : ys[0]};
            textLines_.clear();
            textBuffer_.clear();
            tspanY_.reset();
        } else if (name == "tspan" && textStyle_) {
            flushPiece();
            const auto ys = numbers(value(attrs, "y")), dys = numbers(value(attrs, "dy"));
            if (!ys.empty()) tspanY_ = ys[0];
            else if (!dys.empty()) tspanY_ = tspanY_.value_or(textPos_.y) + dys[0];
            else tspanY_.reset();
        }
    }

    void rect(const Attributes& attrs, const SvgStyle& style, int segments) {
        const double x = num(attrs, "x"), y = num(attrs, "y"), w = num(attrs, "width"), h = num(attrs, "height");
        if (!(w > 0) || !(h > 0)) return;
        const auto rxText = number(value(attrs, "rx")), ryText = number(value(attrs, "ry"));
        double rx = rxText ? *rxText : ryText ? *ryText : 0;
        double ry = ryText ? *ryText : rx;
        rx = std::min(rx, w / 2), ry = std::min(ry, h / 2);
        const Transform2D& t = style.transform;
        if (rx > 1e-9 && ry > 1e-9) {
            auto n = exactNumber;
            const std::string r = " A" + n(rx) + "," + n(ry) + " 0 0 1 ";
            const std::string d = "M" + n(x + rx) + "," + n(y) + " H" + n(x + w - rx) + r + n(x + w) + "," + n(y + ry) +
                                  " V" + n(y + h - ry) + r + n(x + w - rx) + "," + n(y + h) + " H" + n(x + rx) + r +
                                  n(x) + "," + n(y + h - ry) + " V" + n(y + ry) + r + n(x + rx) + "," + n(y) + " Z";
            for (auto& poly : pathPolylines(d, t, segments)) emit(std::move(poly), style);
            return;
        }
        emit(PolylineGeom::fromPoints({t.apply({x, y}), t.apply({x + w, y}), t.apply({x + w, y + h}), t.apply({x, y + h})},
                                      true),
             style);
    }

    void emit(Geometry geometry, const SvgStyle& style) {
        const auto stroke = parseColor(style.stroke), fill = parseColor(style.fill);
        const auto kind = geometry.kind();
        const auto* poly = geometry.as<PolylineGeom>();
        const bool closed = kind == Geometry::Kind::circle || kind == Geometry::Kind::ellipse || (poly && poly->closed);
        if (!stroke && (!fill || !closed)) return;
        Entity outline;
        outline.layer = style.layer;
        outline.color = options_.keepColors ? stroke ? *stroke : fill ? *fill : ColorRef::byLayer() : ColorRef::byLayer();
        std::optional<std::vector<PolyVertex>> loop;
        if (options_.fillsAsHatches && fill) {
            if (const auto* c = geometry.as<CircleGeom>()) {
                loop = std::vector<PolyVertex>{{c->center + Vec2{c->radius, 0}, 1}, {c->center - Vec2{c->radius, 0}, 1}};
            } else if (const auto* e = geometry.as<EllipseGeom>()) {
                std::vector<PolyVertex> points;
                for (Vec2 p : GeometryOps::ellipsePoints(*e)) points.push_back({p, 0});
                loop = std::move(points);
            } else if (poly && poly->closed && poly->vertices.size() >= 3) {
                loop = poly->vertices;
            }
        }
        outline.geometry = std::move(geometry);
        out.push_back(std::move(outline));
        if (loop) {
            Entity hatch;
            hatch.layer = style.layer;
            hatch.color = options_.keepColors ? *fill : ColorRef::byLayer();
            HatchGeom h;
            h.loops = {std::move(*loop)};
            h.pattern = "SOLID";
            hatch.geometry = std::move(h);
            out.push_back(std::move(hatch));
        }
    }

    void flushPiece() {
        if (textBuffer_.empty()) return;
        textLines_.emplace_back(std::move(textBuffer_), tspanY_);
        textBuffer_.clear();
    }

    void finishText() {
        if (!svgBlankTrim(textBuffer_).empty()) flushPiece();
        std::vector<std::string> lines;
        for (const auto& [text, y] : textLines_)
            if (auto line = svgBlankTrim(text); !line.empty()) lines.emplace_back(line);
        if (!lines.empty()) {
            const SvgStyle& s = *textStyle_;
            const Transform2D& t = s.transform;
            const double y = !textLines_.empty() && textLines_.front().second ? *textLines_.front().second : textPos_.y;
            TextGeom text;
            text.position = t.apply({textPos_.x, y});
            text.height = std::max(s.fontSize * 0.717 * (t.apply({0, 1}) - t.apply({0, 0})).length(), 1e-6);
            const Vec2 xAxis = t.apply({1, 0}) - t.apply({0, 0});
            double rotation = std::atan2(xAxis.y, xAxis.x);
            if (rotation < 0) rotation += 2 * std::numbers::pi;
            if (!(rotation >= 1e-9) || rotation > 2 * std::numbers::pi - 1e-9) rotation = 0;
            text.rotation = rotation;
            for (std::size_t i = 0; i < lines.size(); ++i) text.content += (i ? "\n" : "") + lines[i];
            text.style = "Standard";
            text.halign = s.anchor == "middle" ? HAlign::center : s.anchor == "end" ? HAlign::right : HAlign::left;
            Entity entity;
            entity.layer = s.layer;
            const auto fill = parseColor(s.fill), stroke = parseColor(s.stroke);
            entity.color = options_.keepColors ? fill ? *fill : stroke ? *stroke : ColorRef::byLayer() : ColorRef::byLayer();
            entity.geometry = std::move(text);
            out.push_back(std::move(entity));
        }
        textStyle_.reset();
        textLines_.clear();
        textBuffer_.clear();
    }
};

}  // namespace

std::vector<Entity> entities(std::string_view svg, const SVGImportOptions& options) {
    if (!Utf8::isValid(svg)) throw SVGImportError("not UTF-8 text");
    SvgReader reader(options);
    XmlEvents::Handlers handlers;
    handlers.start = [&](std::string_view name, const char** attrs) { reader.start(name, attrs); };
    handlers.end = [&](std::string_view name) { reader.end(name); };
    handlers.text = [&](std::string_view text) { reader.characters(text); };
    if (auto error = XmlEvents::parse(svg, handlers); error && reader.out.empty())
        throw SVGImportError(error->empty() ? "XML error" : *error);
    if (!reader.sawSVG) throw SVGImportError("no <svg> root element");
    return std::move(reader.out);
}

ZorvaDocument read(std::string_view svg, const SVGImportOptions& options) {
    auto list = entities(svg, options);
    ZorvaDocument doc;
    doc.entities.clear();
    doc.elements.clear();
    for (Entity& entity : list) {
        entity.id = doc.nextID++;
        doc.ensureLayer(entity.layer);
        doc.entities.push_back(std::move(entity));
    }
    return doc;
}

void registerImport() {
    FileImport::registerReader("svg", [](const FileImport::ImportRequest& request) {
        const auto list = entities(FileImport::readBytes(request.file));
        FileImport::ImportResult result{FileImport::wrapEntities(list, false, request.reference), {}};
        result.summary = std::to_string(list.size()) + " SVG entities";
        return result;
    });
}

}  // namespace zorva::SVGImporter
