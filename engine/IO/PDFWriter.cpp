#include "engine/IO/PDFWriter.h"

#include "engine/IO/FormatDetection.h"
#include "engine/Math/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zorva::PDFWriter {

namespace {

// Advance widths of Helvetica for the characters 32 to 126, in thousandths
// of an em (the standard-font metrics; the apostrophe is quotesingle and the
// backquote grave).
constexpr std::array<int, 95> kHelvetica = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                 // 0 to 9
    278, 278, 584, 584, 584, 556, 1015,                                               // : to @
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                  // A to M
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                  // N to Z
    278, 278, 278, 469, 556, 333,                                                     // [ to `
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                  // a to m
    556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                  // n to z
    334, 260, 334, 584,                                                               // { to ~
};

// Appends n(value): three decimals through to_chars, so the process locale
// never changes a decimal point.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    std::string_view text(buf, std::size_t(end - buf));
    if (text.find('.') != std::string_view::npos)
        while (!text.empty() && (text.back() == '0' || text.back() == '.')) {
            const bool point = text.back() == '.';
            text.remove_suffix(1);
            if (point) break;
        }
    if (text == "-0") text = "0";
    out += text;
}

void appendPoint(std::string& out, Vec2 p, const char* op) {
    appendNumber(out, p.x);
    out += ' ';
    appendNumber(out, p.y);
    out += ' ';
    out += op;
    out += ' ';
}

void appendStroke(std::string& out, const DrawItem::Stroke& stroke, const Frame& frame, double lineweightScale) {
    if (stroke.points.empty()) return;
    out += rgb(stroke.style.color);
    out += " RG ";
    appendNumber(out, std::max(stroke.style.lineweight * k * lineweightScale, 0.1));
    out += " w ";
    const auto& dash = stroke.style.dash;
    if (dash.empty() || std::all_of(dash.begin(), dash.end(), [](double d) { return d == 0; })) {
        out += "[] 0 d ";
    } else {
        std::vector<double> lengths;
        lengths.reserve(dash.size());
        for (double d : dash) lengths.push_back(d == 0 ? 0.1 : std::abs(d) / frame.scale * k);
        if (dash.front() < 0) std::rotate(lengths.begin(), lengths.begin() + 1, lengths.end());
        out += '[';
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (i) out += ' ';
            appendNumber(out, lengths[i]);
        }
        out += "] 0 d ";
    }
    const Vec2 first = frame.toPage(stroke.points.front());
    appendPoint(out, first, "m");
    if (stroke.points.size() == 1) appendPoint(out, {first.x + 0.01, first.y}, "l");
    for (std::size_t i = 1; i < stroke.points.size(); ++i) appendPoint(out, frame.toPage(stroke.points[i]), "l");
    out += stroke.closed ? "s\n" : "S\n";
}

void appendFill(std::string& out, const DrawItem::Fill& fill, const Frame& frame) {
    std::string path;
    for (const auto& loop : fill.loops) {
        if (loop.size() <= 2) continue;
        appendPoint(path, frame.toPage(loop.front()), "m");
        for (std::size_t i = 1; i < loop.size(); ++i) appendPoint(path, frame.toPage(loop[i]), "l");
        path += "h ";
    }
    if (path.empty()) return;
    out += rgb(fill.color);
    out += " rg ";
    out += path;
    out += "f*\n";
}

void appendImage(std::string& out, const ImageGeom& image, const Frame& frame, Page& page) {
    const double c = std::cos(image.rotation), s = std::sin(image.rotation);
    const double w = image.size.x, h = image.size.y;
    const Vec2 o = image.origin;
    const Vec2 p0 = frame.toPage(o);
    const Vec2 p1 = frame.toPage(o + Vec2{w * c, w * s});
    const Vec2 p2 = frame.toPage(o + Vec2{w * c - h * s, w * s + h * c});
    const Vec2 p3 = frame.toPage(o + Vec2{-h * s, h * c});
    std::optional<std::string> data;
    try {
        data = FileImport::readBytes(image.path);
    } catch (const std::exception&) {
    }
    if (data) {
        if (auto size = jpegSize(*data)) {
            Image embedded{"Im" + std::to_string(page.images.size() + 1), std::move(*data), size->first, size->second};
            out += "q ";
            for (double v : {p1.x - p0.x, p1.y - p0.y, p3.x - p0.x, p3.y - p0.y, p0.x, p0.y}) {
                appendNumber(out, v);
                out += ' ';
            }
            out += "cm /" + embedded.name + " Do Q\n";
            page.images.push_back(std::move(embedded));
            return;
        }
    }
    // No image to embed: a grey outline where it would be.
    out += "0.6 0.6 0.6 RG 0.3 w [] 0 d ";
    appendPoint(out, p0, "m");
    appendPoint(out, p1, "l");
    appendPoint(out, p2, "l");
    appendPoint(out, p3, "l");
    out += "s\n";
}

}  // namespace

std::string n(double value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

std::string rgb(const RGBA& color) {
    auto channel = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    return n(channel(color.r)) + " " + n(channel(color.g)) + " " + n(channel(color.b));
}

std::string literal(std::string_view text) {
    std::string out = "(";
    for (char32_t c : Utf8::codePoints(text)) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c <= 0x7E) {
            out += char(c);
        } else {
            int code = -1;
            if (c >= 0xA0 && c <= 0xFF) code = int(c);
            switch (c) {
                case 0x2013: code = 0226; break;
                case 0x2014: code = 0227; break;
                case 0x2018: code = 0221; break;
                case 0x2019: code = 0222; break;
                case 0x201C: code = 0223; break;
                case 0x201D: code = 0224; break;
                case 0x2022: code = 0225; break;
                case 0x20AC: code = 0200; break;
                default: break;
            }
            if (code < 0) {
                out += '?';
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", code);
                out += buf;
            }
        }
    }
    out += ')';
    return out;
}

double textWidth(std::string_view text) {
    double sum = 0;
    for (char32_t c : Utf8::codePoints(text)) sum += c >= 0x20 && c <= 0x7E ? kHelvetica[c - 0x20] : 556;
    return sum / 1000;
}

std::string text(const TextGeom& t, const RGBA& color, const Frame& frame, bool bold) {
    const auto lines = Utf8::lines(t.content);
    if (std::none_of(lines.begin(), lines.end(), [](std::string_view l) { return !l.empty(); })) return {};
    const double e = t.height / frame.scale * k;  // cap height, points
    if (!(e > 0.05)) return {};
    const double size = e / 0.717;
    const double g = double(lines.size() - 1) * 1.5 * e;
    double dy = 0;
    switch (t.valign) {
        case VAlign::baseline: dy = 0; break;
        case VAlign::bottom: dy = 0.2 * e + g; break;
        case VAlign::middle: dy = (g + e) / 2 - e; break;
        case VAlign::top: dy = -e; break;
    }
    const double s = std::sin(t.rotation), c = std::cos(t.rotation);
    const Vec2 p = frame.toPage(t.position);
    std::string out = bold ? "BT /F2 " : "BT /F1 ";
    appendNumber(out, size);
    out += " Tf " + rgb(color) + " rg\n";
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (lines[j].empty()) continue;
        const double w = textWidth(lines[j]) * size;
        const double dx = t.halign == HAlign::center ? -w / 2 : t.halign == HAlign::right ? -w : 0;
        const double f = dy - double(j) * 1.5 * e;
        for (double v : {c, s, -s, c, p.x + c * dx - s * f, p.y + s * dx + c * f}) {
            appendNumber(out, v);
            out += ' ';
        }
        out += "Tm " + literal(lines[j]) + " Tj\n";
    }
    out += "ET\n";
    return out;
}

std::optional<std::pair<int, int>> jpegSize(std::string_view data) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 12 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t i = 2;
    while (i + 9 < data.size()) {
        if (byte(i) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned char marker = byte(i + 1);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const int height = byte(i + 5) << 8 | byte(i + 6);
            const int width = byte(i + 7) << 8 | byte(i + 8);
            if (width != 0 && height != 0 && byte(i + 9) == 3) return std::pair{width, height};
            return std::nullopt;
        } else {
            i += 2 + std::size_t(byte(i + 2) << 8 | byte(i + 3));
        }
    }
    return std::nullopt;
}

void draw(const std::vector<DrawEntry>& entries, const Frame& frame, Page& into, double lineweightScale,
          const std::optional<BBox2>& clip) {
    // Straight into the page: a plan's content runs to tens of megabytes, and
    // a copy of it costs as much as writing it.
    std::string& out = into.ops;
    for (const DrawEntry& entry : entries) {
        if (clip && !entry.bounds.isEmpty() &&
            (entry.bounds.max.x < clip->min.x || clip->max.x < entry.bounds.min.x ||
             entry.bounds.max.y < clip->min.y || clip->max.y < entry.bounds.min.y))
            continue;
        for (const DrawItem& item : entry.items) {
            if (const auto* stroke = item.asStroke()) {
                appendStroke(out, *stroke, frame, lineweightScale);
            } else if (const auto* fill = item.asFill()) {
                appendFill(out, *fill, frame);
            } else if (const auto* t = item.asText()) {
                out += text(t->text, t->color, frame, false);
            } else if (const auto* image = item.asImage()) {
                appendImage(out, image->image, frame, into);
            }
        }
    }
}

// ---- file assembly ------------------------------------------------------------------

std::string write(const std::vector<Page>& pages, std::string_view title) {
    return write(pages, title, std::chrono::system_clock::now());
}

std::string write(const std::vector<Page>& pages, std::string_view title, std::chrono::system_clock::time_point now) {
    std::string file = "%PDF-1.4\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n";
    std::vector<std::string> bodies;
    std::vector<const std::string*> streams;  // per body: the stream data that follows it, if any
    auto ref = [](std::size_t number) { return std::to_string(number) + " 0 R"; };

    // Numbers: 1 catalog, 2 page tree, 3 and 4 fonts, 5 information, then
    // per page its page object, its content and its images.
    std::vector<std::size_t> pageNumbers;
    std::size_t next = 6;
    for (const Page& page : pages) {
        pageNumbers.push_back(next);
        next += 2 + page.images.size();
    }
    bodies.push_back("<< /Type /Catalog /Pages " + ref(2) + " >>");
    std::string kids;
    for (std::size_t i = 0; i < pageNumbers.size(); ++i) kids += (i ? " " : "") + ref(pageNumbers[i]);
    bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    bodies.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    bodies.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    bodies.push_back("<< /Producer (Velquara Zorva Tool) /Creator (Velquara Zorva Tool) /Title " + literal(title) +
                     " /CreationDate (D:" + date + "Z) >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        const std::size_t number = pageNumbers[i];
        std::string body = "<< /Type /Page /Parent " + ref(2) + " /MediaBox [0 0 " + n(page.width * k) + " " +
                           n(page.height * k) + "] /Contents " + ref(number + 1) + " /Resources << /Font << /F1 " +
                           ref(3) + " /F2 " + ref(4) + " >>";
        if (!page.images.empty()) {
            body += " /XObject << ";
            for (std::size_t j = 0; j < page.images.size(); ++j)
                body += (j ? " /" : "/") + page.images[j].name + " " + ref(number + 2 + j);
            body += " >>";
        }
        body += " >> >>";
        bodies.push_back(std::move(body));
        streams.resize(bodies.size());
        bodies.push_back("<< /Length " + std::to_string(page.ops.size()) + " >>\nstream\n");
        streams.push_back(&page.ops);
        for (const Image& image : page.images) {
            bodies.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                             std::to_string(image.height) +
                             " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                             std::to_string(image.data.size()) + " >>\nstream\n");
            streams.push_back(&image.data);
        }
    }
    streams.resize(bodies.size());

    // The file is sized once and the stream data appended in place (page
    // contents run to tens of megabytes).
    std::size_t total = file.size() + 64 * bodies.size() + 20 * (bodies.size() + 1) + 128;
    for (std::size_t i = 0; i < bodies.size(); ++i) total += bodies[i].size() + (streams[i] ? streams[i]->size() : 0);
    file.reserve(total);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1);
        file += " 0 obj\n";
        file += bodies[i];
        if (streams[i]) {
            file += *streams[i];
            file += "\nendstream";
        }
        file += "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return file;
}

}  // namespace zorva::PDFWriter
