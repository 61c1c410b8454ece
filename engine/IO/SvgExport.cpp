#include "engine/IO/SvgExport.h"

#include "engine/IO/TextDirection.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Render/DrawListBuilder.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <unistd.h>

namespace zorva::SVGExporter {

namespace {

// Appends `value` exactly as fmt(value, decimals) writes it. Plans write
// millions of numbers, and this avoids fmt's two formatting passes and
// allocation for every ordinary value.
void appendNumber(std::string& out, double value, int decimals) {
    const long long scale = decimals == 4 ? 10000 : 1000;
    const double product = value * double(scale);
    if (!std::isfinite(product) || !(std::fabs(product) < 9e15)) {
        out += fmt(value, decimals);
        return;
    }
    long long n = (long long)std::round(product);
    if (n == 0) {
        out += '0';
        return;
    }
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n / scale);
    out.append(digits, end);
    long long frac = n % scale;
    if (frac == 0) return;
    char fraction[4];
    int width = decimals;
    for (int i = decimals - 1; i >= 0; --i, frac /= 10) fraction[i] = char('0' + frac % 10);
    while (fraction[width - 1] == '0') --width;
    out += '.';
    out.append(fraction, std::size_t(width));
}

// "#RRGGBB" as RGBA::hex writes it, appended without a temporary string.
void appendHex(std::string& out, const RGBA& c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    auto byte = [](double v) { return v >= 1 ? 255 : (v > 0 ? int(v * 255) : 0); };
    out += '#';
    for (double v : {c.r, c.g, c.b}) {
        const int b = byte(v);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

std::string number(double value, int decimals = 3) {
    std::string s;
    appendNumber(s, value, decimals);
    return s;
}

// An opacity attribute value: alpha within 0 and 1.
std::string opacity(double alpha) { return number(std::clamp(alpha, 0.0, 1.0)); }

// The id of a layer group: "layer-" and the name with every grapheme that is
// neither a letter nor a number, nor "-", replaced by "_".
std::string layerId(const std::string& name) {
    std::string id = "layer-";
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
        return id;
    }
    it->setText(text);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        const UChar32 first = text.char32At(start);
        const auto mask = U_GET_GC_MASK(first);
        if ((mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
            std::string piece;
            text.tempSubString(start, end - start).toUTF8String(piece);
            id += piece;
        } else if (first == '-' && end - start == 1) {
            id += '-';
        } else {
            id += '_';
        }
    }
    return id;
}

class Writer {
public:
    Writer(const BBox2& bounds, double ppu, double lineweightScale)
        : view_(bounds.isEmpty() ? BBox2({0, 0}, {1, 1}) : bounds), ppu_(ppu), lineweightScale_(lineweightScale) {}

    std::string run(const std::vector<DrawEntry>& entries, const std::optional<RGBA>& background, const Layers* layers) {
        const double w = std::max(1.0, view_.width() * ppu_), h = std::max(1.0, view_.height() * ppu_);
        // A stroke of a plan takes some 80 bytes; growing a text of tens of
        // megabytes by doubling would copy it again and again.
        std::size_t items = 0;
        for (const auto& e : entries) items += e.items.size();
        out_.reserve(256 + entries.size() * 24 + items * 96);
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
        if (layers) out_ += " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"";
        out_ += " version=\"1.1\" width=\"" + number(w) + "\" height=\"" + number(h) + "\" viewBox=\"0 0 " + number(w) +
                " " + number(h) + "\">\n";
        out_ += "<!-- Velquara Zorva Tool -->\n";
        if (background) {
            out_ += "<rect x=\"0\" y=\"0\" width=\"" + number(w) + "\" height=\"" + number(h) + "\" fill=\"" +
                    background->hex() + "\"";
            if (background->a < 1) out_ += " fill-opacity=\"" + opacity(background->a) + "\"";
            out_ += "/>\n";
        }
        out_ += "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
        if (layers) grouped(entries, *layers);
        else
            for (const auto& e : entries) entry(e);
        out_ += "</g>\n</svg>\n";
        return std::move(out_);
    }

private:
    void point(Vec2 p) {
        appendNumber(out_, (p.x - view_.min.x) * ppu_, 3);
        out_ += ' ';
        appendNumber(out_, (view_.max.y - p.y) * ppu_, 3);
    }

    bool shown(const DrawEntry& e) const {
        if (e.items.empty()) return false;
        const BBox2& b = e.bounds;
        return b.isEmpty() || (b.min.x <= view_.max.x && b.max.x >= view_.min.x && b.min.y <= view_.max.y &&
                               b.max.y >= view_.min.y);
    }

    void grouped(const std::vector<DrawEntry>& entries, const Layers& layers) {
        auto layerOf = [&](const DrawEntry& e) -> const std::string& {
            static const std::string plan = "Plan";
            if (!e.id) return plan;
            auto it = layers.of.find(*e.id);
            return it == layers.of.end() ? plan : it->second;
        };
        std::vector<std::string> seen;
        std::set<std::string> present;
        for (const auto& e : entries)
            if (present.insert(layerOf(e)).second) seen.push_back(layerOf(e));
        std::vector<std::string> order;
        std::set<std::string> placed;
        for (const auto& name : layers.order)
            if (present.count(name) && placed.insert(name).second) order.push_back(name);
        for (const auto& name : seen)
            if (placed.insert(name).second) order.push_back(name);
        std::unordered_map<std::string, std::vector<const DrawEntry*>> members;
        for (const auto& e : entries) members[layerOf(e)].push_back(&e);
        std::set<std::string> ids;
        for (const auto& name : order) {
            std::string id = layerId(name);
            while (ids.count(id)) id += '_';
            ids.insert(id);
            out_ += "<g id=\"" + xml(id) + "\" inkscape:groupmode=\"layer\" inkscape:label=\"" + xml(name) + "\">\n";
            for (const DrawEntry* e : members[name]) entry(*e);
            out_ += "</g>\n";
        }
    }

    void entry(const DrawEntry& e) {
        if (!shown(e)) return;
        if (e.id) {
            char digits[24];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *e.id);
            out_ += "<g data-id=\"";
            out_.append(digits, end);
            out_ += "\">\n";
        } else {
            out_ += "<g>\n";
        }
        for (const auto& item : e.items) {
            if (!DrawItems::isFinite(item)) continue;
            if (const auto* s = item.asStroke()) stroke(*s);
            else if (const auto* f = item.asFill()) fill(*f);
            else if (const auto* t = item.asText()) {
                const Vec2 p = t->text.position;
                out_ += text(t->text, t->font, t->color, (p.x - view_.min.x) * ppu_, (view_.max.y - p.y) * ppu_, ppu_);
            } else if (const auto* i = item.asImage()) image(i->image);
        }
        out_ += "</g>\n";
    }

    void stroke(const DrawItem::Stroke& s) {
        if (s.points.empty()) return;
        const double width = std::max(0.25, s.style.lineweight * 96 / 25.4 * lineweightScale_);
        out_ += "<path d=\"M";
        point(s.points[0]);
        if (s.points.size() == 1) {
            out_ += "h0.01";
        } else {
            for (std::size_t i = 1; i < s.points.size(); ++i) {
                out_ += 'L';
                point(s.points[i]);
            }
            if (s.closed) out_ += 'Z';
        }
        out_ += "\" stroke=\"";
        appendHex(out_, s.style.color);
        out_ += "\" stroke-width=\"";
        appendNumber(out_, width, 3);
        out_ += '"';
        if (s.style.color.a < 1) out_ += " stroke-opacity=\"" + opacity(s.style.color.a) + "\"";
        if (auto dashes = dashArray(s.style.dash, ppu_, width)) out_ += " stroke-dasharray=\"" + *dashes + "\"";
        out_ += "/>\n";
    }

    void fill(const DrawItem::Fill& f) {
        const std::size_t start = out_.size();
        out_ += "<path d=\"";
        bool any = false;
        for (const auto& loop : f.loops) {
            if (loop.size() <= 2) continue;
            any = true;
            out_ += 'M';
            point(loop[0]);
            for (std::size_t i = 1; i < loop.size(); ++i) {
                out_ += 'L';
                point(loop[i]);
            }
            out_ += 'Z';
        }
        if (!any) {
            out_.resize(start);
            return;
        }
        out_ += "\" fill=\"";
        appendHex(out_, f.color);
        out_ += '"';
        if (f.color.a < 1) out_ += " fill-opacity=\"" + opacity(f.color.a) + "\"";
        out_ += " fill-rule=\"evenodd\" stroke=\"none\"/>\n";
    }

    void image(const ImageGeom& i) {
        const double r = i.rotation;
        const Vec2 corner{i.origin.x - i.size.y * std::sin(r), i.origin.y + i.size.y * std::cos(r)};
        out_ += "<image x=\"0\" y=\"0\" width=\"" + number(i.size.x * ppu_) + "\" height=\"" + number(i.size.y * ppu_) +
                "\" preserveAspectRatio=\"none\" transform=\"translate(";
        point(corner);
        out_ += ") rotate(" + number(-r * 180 / kPi) + ")\" xlink:href=\"" + xml(i.path) + "\" href=\"" + xml(i.path) +
                "\"/>\n";
    }

    BBox2 view_;
    double ppu_;
    double lineweightScale_;
    std::string out_;
};

// Beside the target, so the final rename stays on one file system.
std::string tempPath(const std::string& path) { return path + ".tmp-" + std::to_string(::getpid()); }

}  // namespace

namespace {

std::string write(const std::vector<DrawEntry>& entries, const BBox2& bounds, const std::optional<RGBA>& background,
                  double pixelsPerUnit, double lineweightScale, const Layers* layers) {
    const double ppu = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    return Writer(bounds, ppu, lineweightScale).run(entries, background, layers);
}

}  // namespace

std::string exportList(const std::vector<DrawEntry>& entries, const BBox2& bounds, const std::optional<RGBA>& background,
                       double pixelsPerUnit, double lineweightScale, const std::optional<Layers>& layers) {
    return write(entries, bounds, background, pixelsPerUnit, lineweightScale, layers ? &*layers : nullptr);
}

std::string exportLayered(const ZorvaDocument& doc, const std::vector<DrawEntry>& entries, const BBox2& bounds,
                          const std::optional<RGBA>& background, double pixelsPerUnit, double lineweightScale) {
    Layers layers;
    layers.of.reserve(doc.entities.size() + doc.elements.size());
    for (const Entity& e : doc.entities) layers.of[e.id] = e.layer;
    for (const BIMElement& e : doc.elements) layers.of[e.id] = e.layer;
    for (const Layout& layout : doc.layouts)
        for (const Entity& e : layout.entities) layers.of[e.id] = e.layer;
    for (const Layer& l : doc.layers) layers.order.push_back(l.name);
    return write(entries, bounds, background, pixelsPerUnit, lineweightScale, &layers);
}

std::string xml(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t start = at;
        const char32_t c = TextDirections::nextScalar(input, at);
        switch (c) {
        case '"': out += "&quot;"; continue;
        case '&': out += "&amp;"; continue;
        case '\'': out += "&apos;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        default: break;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        // Not characters in XML: a document holding them would not parse.
        if (c == 0xFFFE || c == 0xFFFF) continue;
        if (c == 0xFFFD && !(at - start == 3 && input.substr(start, 3) == "\xEF\xBF\xBD")) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        out.append(input.substr(start, at - start));
    }
    return out;
}

std::optional<std::string> dashArray(const std::vector<double>& pattern, double ppu, double strokeWidth) {
    if (pattern.empty() || std::all_of(pattern.begin(), pattern.end(), [](double d) { return d == 0; }))
        return std::nullopt;
    std::vector<double> mapped;
    mapped.reserve(pattern.size());
    for (double d : pattern) mapped.push_back(d == 0 ? std::max(0.01, 0.01 * strokeWidth) : std::fabs(d) * ppu);
    if (pattern.front() < 0) std::rotate(mapped.begin(), mapped.begin() + 1, mapped.end());
    std::string out;
    for (double v : mapped) {
        if (!out.empty()) out += ' ';
        appendNumber(out, v, 3);
    }
    return out;
}

std::string text(const TextGeom& t, std::string_view font, const RGBA& color, double x, double y, double ppu) {
    std::vector<std::string_view> lines;
    std::string_view rest = t.content;
    while (true) {
        const auto cut = rest.find('\n');
        lines.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return l.empty(); })) return {};
    const double h = t.height * ppu;
    const double block = double(lines.size() - 1) * 1.5 * h;
    double first = 0;
    switch (t.valign) {
    case VAlign::baseline: first = 0; break;
    case VAlign::bottom: first = -(0.2 * h + block); break;
    case VAlign::middle: first = h - 0.5 * (block + h); break;
    case VAlign::top: first = h; break;
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += ' ';
        joined += lines[i];
    }
    const bool rtl = TextDirections::base(joined) == TextDirection::rightToLeft;
    std::string anchor = "start";
    switch (t.halign) {
    case HAlign::center: anchor = "middle"; break;
    case HAlign::right: anchor = rtl ? "start" : "end"; break;
    case HAlign::left: anchor = rtl ? "end" : "start"; break;
    }
    std::string out = "<text transform=\"translate(" + number(x) + " " + number(y) + ")";
    if (t.rotation != 0) out += " rotate(" + number(-t.rotation * 180 / kPi, 4) + ")";
    out += "\" font-family=\"" + xml(font) + ", Helvetica, Arial, sans-serif\" font-size=\"" + number(h / 0.717) +
           "\" fill=\"" + color.hex() + "\"";
    if (color.a < 1) out += " fill-opacity=\"" + opacity(color.a) + "\"";
    out += " stroke=\"none\" text-anchor=\"" + anchor + "\"";
    if (rtl) out += " direction=\"rtl\" unicode-bidi=\"embed\"";
    out += " xml:space=\"preserve\">";
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += "<tspan x=\"0\" y=\"" + number(double(i) * 1.5 * h + first) + "\">" + xml(lines[i]) + "</tspan>";
    out += "</text>\n";
    return out;
}

std::string plan(const ZorvaDocument& doc, const PlanOptions& options) {
    DrawOptions draw = DrawOptions::forLevel(options.level.value_or(doc.currentLevel));
    draw.forPaper = options.forPaper;
    const auto entries = DrawListBuilder::entries(doc, draw);
    BBox2 box;
    for (const auto& e : entries) box.add(e.bounds);
    if (box.isEmpty()) box = BBox2({0, 0}, {1000, 1000});
    box = box.expanded(0.02 * std::max(box.width(), box.height()));
    double ppu = options.pixelsPerUnit;
    if (options.width && *options.width > 0 && box.width() > 1e-9) ppu = *options.width / box.width();
    if (options.layered) return exportLayered(doc, entries, box, options.background, ppu, 1);
    return exportList(entries, box, options.background, ppu, 1);
}

void writePlan(const ZorvaDocument& doc, const std::string& path, const PlanOptions& options) {
    const std::string svg = plan(doc, options);
    const std::string temp = tempPath(path);
    auto fail = [&](const char* reason) {
        std::remove(temp.c_str());
        throw std::runtime_error("Cannot write " + path + ": " + reason);
    };
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    const int error = errno;
    if (std::fclose(f) != 0 || !written) fail(std::strerror(written ? errno : error));
    if (std::rename(temp.c_str(), path.c_str()) != 0) fail(std::strerror(errno));
}

}  // namespace zorva::SVGExporter
