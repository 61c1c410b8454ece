#include "engine/IO/DWFx.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/SVGImporter.h"
#include "engine/IO/XmlEvents.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"

#include <algorithm>
#include <cmath>

namespace zorva::DWFxImporter {

namespace {

constexpr std::string_view kClassicDWFMessage = "Classic binary DWF is not supported: republish it as DWFx or PDF.";

const char* dwfxAttribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (name == a[0]) return a[1];
    return nullptr;
}

std::optional<std::string> dwfxOptionalAttribute(const char** attributes, std::string_view name) {
    if (const char* value = dwfxAttribute(attributes, name)) return std::string(value);
    return std::nullopt;
}

std::string dwfxAttributeOr(const char** attributes, std::string_view name, std::string_view fallback) {
    const char* value = dwfxAttribute(attributes, name);
    return std::string(value ? std::string_view(value) : fallback);
}

std::map<std::string, std::string> dwfxAttributeMap(const char** attributes) {
    std::map<std::string, std::string> out;
    for (const char** a = attributes; a && a[0]; a += 2) out.emplace(a[0], a[1]);
    return out;
}

std::optional<std::string> dwfxMapValue(const std::map<std::string, std::string>& attrs, const std::string& key) {
    const auto it = attrs.find(key);
    if (it == attrs.end()) return std::nullopt;
    return it->second;
}

std::string dwfxCommasToSpaces(std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

Transform2D dwfxMatrixOrIdentity(const char** attributes, std::string_view name) {
    return matrix(dwfxOptionalAttribute(attributes, name)).value_or(Transform2D{});
}

// Names compared with their digit runs taken by value, so that "2.fpage"
// sorts before "10.fpage"; the rest byte by byte.
bool dwfxNaturalLess(std::string_view l, std::string_view r) {
    std::size_t i = 0, j = 0;
    while (i < l.size() && j < r.size()) {
        if (isAsciiDigit(l[i]) && isAsciiDigit(r[j])) {
            std::size_t ie = i, je = j;
            while (ie < l.size() && isAsciiDigit(l[ie])) ++ie;
            while (je < r.size() && isAsciiDigit(r[je])) ++je;
            // Leading zeros do not change a run's value.
            std::size_t is = i, js = j;
            while (is + 1 < ie && l[is] == '0') ++is;
            while (js + 1 < je && r[js] == '0') ++js;
            const std::string_view ld = l.substr(is, ie - is), rd = r.substr(js, je - js);
            if (ld.size() != rd.size()) return ld.size() < rd.size();
            if (ld != rd) return ld < rd;
            i = ie;
            j = je;
            continue;
        }
        if (l[i] != r[j]) return static_cast<unsigned char>(l[i]) < static_cast<unsigned char>(r[j]);
        ++i;
        ++j;
    }
    return l.size() - i < r.size() - j;
}

bool dwfxFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool dwfxEndsWithPage(std::string_view name) {
    constexpr std::string_view suffix = ".fpage";
    return name.size() >= suffix.size() && TextValues::lower(name.substr(name.size() - suffix.size())) == suffix;
}

}  // namespace

// ---- values ------------------------------------------------------------------

std::optional<Transform2D> matrix(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<double> numbers;
    std::size_t at = 0;
    const std::string& s = *text;
    while (at < s.size()) {
        while (at < s.size() && (s[at] == ',' || s[at] == ' ')) ++at;
        std::size_t end = at;
        while (end < s.size() && s[end] != ',' && s[end] != ' ') ++end;
        if (end > at)
            if (auto n = TextValues::number(std::string_view(s).substr(at, end - at))) numbers.push_back(*n);
        at = end;
    }
    if (numbers.size() != 6) return std::nullopt;
    return Transform2D{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

std::optional<ColorRef> color(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = TextValues::trim(*text);
    if (s.empty() || s.front() != '#') return std::nullopt;
    s.remove_prefix(1);
    if (s.size() == 8) s.remove_prefix(2);
    if (s.size() != 6) return std::nullopt;
    std::uint8_t channels[3];
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (char c : s.substr(std::size_t(i) * 2, 2)) {
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nullopt;
            value = value * 16 + digit;
        }
        channels[i] = std::uint8_t(value);
    }
    return ColorRef::rgb(channels[0], channels[1], channels[2]);
}

// ---- one page ------------------------------------------------------------------

PageParser::PageParser(int pageIndex) : layer("DWF-SHEET" + std::to_string(pageIndex)) {}

const Transform2D& PageParser::top() const { return stack_.empty() ? base_ : stack_.back(); }

void PageParser::didStartElement(std::string_view name, const char** attributes) {
    if (name == "FixedPage") {
        const auto width = TextValues::number(dwfxOptionalAttribute(attributes, "Width"));
        const auto height = TextValues::number(dwfxOptionalAttribute(attributes, "Height"));
        pageWidth = width ? *width * k : 215.9;
        const double pageHeight = height ? *height * k : 279.4;
        base_ = Transform2D{k, 0, 0, -k, 0, pageHeight};
        stack_ = {base_};
    } else if (name == "Canvas") {
        stack_.push_back(top() * dwfxMatrixOrIdentity(attributes, "RenderTransform"));
    } else if (name == "Canvas.RenderTransform") {
        inRenderTransform_ = RenderTransformOf::canvas;
    } else if (name == "Path.RenderTransform") {
        inRenderTransform_ = RenderTransformOf::path;
    } else if (name == "Glyphs.RenderTransform") {
        inRenderTransform_ = RenderTransformOf::glyphs;
    } else if (name == "MatrixTransform") {
        if (inRenderTransform_ == RenderTransformOf::none) return;
        const auto m = matrix(dwfxOptionalAttribute(attributes, "Matrix"));
        if (!m) return;
        switch (inRenderTransform_) {
            case RenderTransformOf::path:
                if (path_) path_->transform = path_->transform * *m;
                break;
            case RenderTransformOf::canvas:
                if (!stack_.empty()) stack_.back() = stack_.back() * *m;
                break;
            case RenderTransformOf::glyphs:
                if (glyphs_) glyphs_->transform = glyphs_->transform * *m;
                break;
            case RenderTransformOf::none: break;
        }
    } else if (name == "Path") {
        openPath(attributes);
    } else if (name == "PathGeometry") {
        pathGeometry(attributes);
    } else if (name == "PathFigure") {
        figure_ = "M " + dwfxCommasToSpaces(dwfxAttributeOr(attributes, "StartPoint", "0,0"));
        closedFigure_ = TextValues::lower(dwfxAttributeOr(attributes, "IsClosed", "")) == "true";
    } else if (name == "Glyphs") {
        glyphs_ = GlyphState{dwfxAttributeMap(attributes), top() * dwfxMatrixOrIdentity(attributes, "RenderTransform")};
    } else {
        appendSegment(name, attributes);
    }
}

void PageParser::didEndElement(std::string_view name) {
    if (name == "Canvas") {
        if (stack_.size() >= 2) stack_.pop_back();
    } else if (name == "Canvas.RenderTransform" || name == "Path.RenderTransform" || name == "Glyphs.RenderTransform") {
        inRenderTransform_ = RenderTransformOf::none;
    } else if (name == "PathFigure") {
        closeFigure();
    } else if (name == "PathGeometry") {
        resourceKey_.reset();
    } else if (name == "Path") {
        emitPath();
    } else if (name == "Glyphs") {
        emitText();
    }
}

void PageParser::openPath(const char** attributes) {
    std::string data = dwfxAttributeOr(attributes, "Data", "");
    if (data.starts_with("{StaticResource")) {
        std::string_view key = data;
        if (const auto space = key.find_last_of(' '); space != std::string_view::npos) key.remove_prefix(space + 1);
        while (!key.empty() && key.front() == '}') key.remove_prefix(1);
        while (!key.empty() && key.back() == '}') key.remove_suffix(1);
        const auto it = resources_.find(std::string(key));
        data = it == resources_.end() ? std::string() : it->second;
    }
    path_ = PathState{dwfxAttributeMap(attributes), top() * dwfxMatrixOrIdentity(attributes, "RenderTransform"),
                      std::move(data)};
}

void PageParser::pathGeometry(const char** attributes) {
    const char* key = dwfxAttribute(attributes, "x:Key");
    if (!key) key = dwfxAttribute(attributes, "Key");
    const std::string figures = dwfxAttributeOr(attributes, "Figures", "");
    if (key) {
        resources_[key] = figures;
        resourceKey_ = key;
    } else if (path_) {
        path_->data += " " + figures;
    }
}

void PageParser::appendSegment(std::string_view element, const char** attributes) {
    // The SVG command of each segment element, and the single-point
    // attributes it falls back to when Points is missing.
    struct SegmentKind {
        std::string_view element;
        std::string_view command;
        std::initializer_list<std::string_view> points;
    };
    static const SegmentKind kinds[] = {
        {"PolyLineSegment", " L ", {"Point"}},
        {"LineSegment", " L ", {"Point"}},
        {"PolyBezierSegment", " C ", {"Point1", "Point2", "Point3"}},
        {"BezierSegment", " C ", {"Point1", "Point2", "Point3"}},
        {"PolyQuadraticBezierSegment", " Q ", {"Point1", "Point2"}},
        {"QuadraticBezierSegment", " Q ", {"Point1", "Point2"}},
    };
    if (element == "ArcSegment") {
        if (!figure_) return;
        *figure_ += " A " + dwfxCommasToSpaces(dwfxAttributeOr(attributes, "Size", "0,0")) + " " +
                    dwfxAttributeOr(attributes, "RotationAngle", "0") + " " +
                    (TextValues::lower(dwfxAttributeOr(attributes, "IsLargeArc", "")) == "true" ? "1" : "0") + " " +
                    (dwfxAttributeOr(attributes, "SweepDirection", "") == "Clockwise" ? "1" : "0") + " " +
                    dwfxCommasToSpaces(dwfxAttributeOr(attributes, "Point", "0,0"));
        return;
    }
    for (const SegmentKind& kind : kinds) {
        if (kind.element != element) continue;
        if (!figure_) return;
        std::string points;
        if (const char* all = dwfxAttribute(attributes, "Points")) {
            points = all;
        } else {
            std::vector<std::string> present;
            for (std::string_view attribute : kind.points)
                if (const char* value = dwfxAttribute(attributes, attribute)) present.emplace_back(value);
            points = joinTexts(present, " ");
        }
        *figure_ += std::string(kind.command) + dwfxCommasToSpaces(std::move(points));
        return;
    }
}

void PageParser::closeFigure() {
    if (figure_) {
        if (closedFigure_) *figure_ += " Z";
        if (resourceKey_)
            resources_[*resourceKey_] += " " + *figure_;
        else if (path_)
            path_->data += " " + *figure_;
    }
    figure_.reset();
}

void PageParser::emitPath() {
    if (!path_) return;
    PathState state = std::move(*path_);
    path_.reset();
    std::string_view data = TextValues::trim(state.data);
    if (data.starts_with("F0") || data.starts_with("F1")) data.remove_prefix(2);
    const auto stroke = color(dwfxMapValue(state.attrs, "Stroke"));
    const auto fill = color(dwfxMapValue(state.attrs, "Fill"));
    if (TextValues::trim(data).empty() || (!stroke && !fill)) return;
    const double scale = state.transform.scaleFactor();
    std::optional<double> lineweight;
    if (stroke)
        if (auto thickness = TextValues::number(dwfxMapValue(state.attrs, "StrokeThickness")))
            lineweight = *thickness * scale;
    if (lineweight && !std::isfinite(*lineweight)) lineweight.reset();
    for (PolylineGeom& polyline : SVGImporter::pathPolylines(data, state.transform, 8)) {
        if (polyline.vertices.size() < 2) continue;
        // Hostile matrices can overflow; such a shape cannot be drawn.
        if (!std::all_of(polyline.vertices.begin(), polyline.vertices.end(),
                         [](const PolyVertex& v) { return dwfxFinite(v.p) && std::isfinite(v.bulge); }))
            continue;
        Entity entity;
        entity.layer = stroke ? layer : layer + "-FILL";
        entity.color = stroke ? *stroke : *fill;
        if (stroke) entity.lineweight = lineweight;
        if (polyline.vertices.size() == 2 && !polyline.closed && polyline.vertices[0].bulge == 0)
            entity.geometry = LineGeom{polyline.vertices[0].p, polyline.vertices[1].p};
        else
            entity.geometry = std::move(polyline);
        entities.push_back(std::move(entity));
    }
}

void PageParser::emitText() {
    if (!glyphs_) return;
    GlyphState state = std::move(*glyphs_);
    glyphs_.reset();
    std::string content = dwfxMapValue(state.attrs, "UnicodeString").value_or("");
    if (content.empty()) return;
    const Transform2D& t = state.transform;
    const Vec2 origin{TextValues::number(dwfxMapValue(state.attrs, "OriginX")).value_or(0),
                      TextValues::number(dwfxMapValue(state.attrs, "OriginY")).value_or(0)};
    const double em = TextValues::number(dwfxMapValue(state.attrs, "FontRenderingEmSize")).value_or(12);
    if (content.starts_with("{}")) content.erase(0, 2);
    TextGeom text;
    text.position = t.apply(origin);
    text.height = t.scaleFactor() * em * 0.7;
    // The baseline runs along t's image of the x axis, (a, b) in the
    // drawing's y-up frame; the page flip is already inside t.
    text.rotation = std::atan2(t.b, t.a);
    text.content = std::move(content);
    text.style = "Standard";
    if (!dwfxFinite(text.position) || !std::isfinite(text.height) || !std::isfinite(text.rotation)) return;
    Entity entity;
    entity.layer = layer + "-TEXT";
    entity.color = color(dwfxMapValue(state.attrs, "Fill")).value_or(ColorRef::byLayer());
    entity.geometry = std::move(text);
    entities.push_back(std::move(entity));
}

// ---- the package -----------------------------------------------------------------

std::vector<Entity> entities(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view classic = "(DWF V";
    if (bytes.size() >= classic.size() && std::equal(classic.begin(), classic.end(), bytes.begin()))
        throw DWFError(std::string(kClassicDWFMessage));
    std::vector<ZipArchive::Entry> archive = ZipArchive::read(bytes);
    // A package naming a part outside itself is not a sound package; refuse
    // it whole rather than guess which of its parts to trust.
    for (const ZipArchive::Entry& entry : archive)
        if (!ZipArchive::safeRelativePath(entry.name))
            throw DWFError("The DWFx package holds an unsafe entry name: " + entry.name);
    std::vector<const ZipArchive::Entry*> pages;
    for (const ZipArchive::Entry& entry : archive)
        if (dwfxEndsWithPage(entry.name)) pages.push_back(&entry);
    std::stable_sort(pages.begin(), pages.end(), [](const ZipArchive::Entry* l, const ZipArchive::Entry* r) {
        return dwfxNaturalLess(l->name, r->name);
    });
    if (pages.empty()) throw DWFError("No XPS pages (.fpage) in the package.");

    std::vector<Entity> out;
    double offset = 0;
    int index = 0;
    for (const ZipArchive::Entry* page : pages) {
        PageParser parser(++index);
        XmlEvents::Handlers handlers;
        handlers.start = [&](std::string_view name, const char** attrs) { parser.didStartElement(name, attrs); };
        handlers.end = [&](std::string_view name) { parser.didEndElement(name); };
        // A malformed page keeps what was read before the fault.
        (void)XmlEvents::parse(std::string_view(reinterpret_cast<const char*>(page->data.data()), page->data.size()),
                               handlers);
        const Transform2D shift = Transform2D::translation({offset, 0});
        for (Entity& entity : parser.entities) {
            if (offset != 0) entity.geometry = GeometryOps::transform(entity.geometry, shift);
            out.push_back(std::move(entity));
        }
        offset += parser.pageWidth + 20;
    }
    if (out.empty()) throw DWFError("The DWFx pages contain no vector graphics.");
    return out;
}

void registerImport() {
    const auto reader = [](const FileImport::ImportRequest& request) {
        const std::string bytes = FileImport::readBytes(request.file);
        const auto list = entities(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        FileImport::ImportResult result{FileImport::wrapEntities(list, false, request.reference), {}};
        result.summary = std::to_string(list.size()) + " DWFx entities";
        return result;
    };
    FileImport::registerReader("dwfx", reader);
    FileImport::registerReader("dwf", reader);
}

}  // namespace zorva::DWFxImporter
