// The content-stream interpreter of the PDF page import.
//
// One `PdfContentRun` executes one content stream: the page's joined
// streams at depth 0, each form XObject at one level deeper. It lexes
// object by object; operands gather until an operator, which is looked up
// exactly (case matters) and then empties the operand list. Path points are
// taken to page space by the transformation current when they are given,
// and to drawing coordinates only when painted. Everything the import does
// not model (clipping, dashes, caps, images, shadings, blending) falls
// through as an unknown operator.

#include "engine/IO/PDFImport.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace zorva::PDFImport {

Matrix operator*(const Matrix& l, const Matrix& r) {
    return {l.a * r.a + l.b * r.c,       l.a * r.b + l.b * r.d,       l.c * r.a + l.d * r.c,
            l.c * r.b + l.d * r.d,       l.e * r.a + l.f * r.c + r.e, l.e * r.b + l.f * r.d + r.f};
}

namespace {

constexpr int kPdfFormDepth = 11;
constexpr std::size_t kPdfMaxOperands = 4096;

enum class PdfOp {
    q, Q, cm, w, strokeColor, fillColor, m, l, c, v, y, h, re, S, s, f, B, b, n, BDC, BMC, EMC,
    BT, Tf, TL, Td, TD, Tm, Tstar, Tj, quote, dquote, TJ, Do, BI,
};

const std::unordered_map<std::string_view, PdfOp>& pdfOperators() {
    static const std::unordered_map<std::string_view, PdfOp> table{
        {"q", PdfOp::q},           {"Q", PdfOp::Q},           {"cm", PdfOp::cm},         {"w", PdfOp::w},
        {"RG", PdfOp::strokeColor}, {"K", PdfOp::strokeColor}, {"G", PdfOp::strokeColor}, {"SC", PdfOp::strokeColor},
        {"SCN", PdfOp::strokeColor}, {"rg", PdfOp::fillColor}, {"k", PdfOp::fillColor},   {"g", PdfOp::fillColor},
        {"sc", PdfOp::fillColor},  {"scn", PdfOp::fillColor},  {"m", PdfOp::m},           {"l", PdfOp::l},
        {"c", PdfOp::c},           {"v", PdfOp::v},           {"y", PdfOp::y},           {"h", PdfOp::h},
        {"re", PdfOp::re},         {"S", PdfOp::S},           {"s", PdfOp::s},           {"f", PdfOp::f},
        {"F", PdfOp::f},           {"f*", PdfOp::f},          {"B", PdfOp::B},           {"B*", PdfOp::B},
        {"b", PdfOp::b},           {"b*", PdfOp::b},          {"n", PdfOp::n},           {"BDC", PdfOp::BDC},
        {"BMC", PdfOp::BMC},       {"EMC", PdfOp::EMC},       {"BT", PdfOp::BT},         {"Tf", PdfOp::Tf},
        {"TL", PdfOp::TL},         {"Td", PdfOp::Td},         {"TD", PdfOp::TD},         {"Tm", PdfOp::Tm},
        {"T*", PdfOp::Tstar},      {"Tj", PdfOp::Tj},         {"'", PdfOp::quote},       {"\"", PdfOp::dquote},
        {"TJ", PdfOp::TJ},         {"Do", PdfOp::Do},         {"BI", PdfOp::BI},
    };
    return table;
}

// Red, green and blue to the nearest byte, halves away from zero.
ColorRef pdfColorRef(const RGBA& c) {
    auto channel = [](double v) {
        const double r = std::round(v * 255);
        return static_cast<std::uint8_t>(std::isnan(r) ? 0 : std::clamp(r, 0.0, 255.0));
    };
    return ColorRef::rgb(channel(c.r), channel(c.g), channel(c.b));
}

// Characters of a text as the reader sees them (extended grapheme clusters).
std::size_t pdfGraphemes(const std::string& text) {
    bool plain = true;
    for (unsigned char ch : text)
        if (ch >= 0x80 || ch == '\r') plain = false;
    if (plain) return text.size();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return Utf8::codePoints(text).size();
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    it->setText(u);
    std::size_t count = 0;
    for (auto p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++count;
    return count;
}

bool pdfBlankText(const std::string& text) {
    for (char32_t c : Utf8::codePoints(text))
        if (!(c == '\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR)) return false;
    return true;
}

class PdfContentRun {
public:
    PdfContentRun(std::string_view content, const PDFDict& resources, const PDFFile& pdf, const GState& gs,
                  const BBox2& page, const PDFImportOptions& options, std::vector<Entity>& out, int depth,
                  Budget& budget)
        : lexer_(content), resources_(resources), pdf_(pdf), gs_(gs), page_(page), options_(options), out_(out),
          depth_(depth), budget_(budget) {}

    void execute() {
        const auto& table = pdfOperators();
        while (auto obj = lexer_.object()) {
            if (obj->kind != PDFObj::Kind::op) {
                // No operator takes more than a handful of operands: a run of
                // thousands is malformed and is dropped rather than kept.
                if (operands_.size() >= kPdfMaxOperands) operands_.clear();
                operands_.push_back(std::move(*obj));
                continue;
            }
            if (budget_.operators == 0 || out_.size() >= budget_.entities) {
                budget_.operators = 0;
                return;
            }
            --budget_.operators;
            if (auto it = table.find(obj->text); it != table.end()) handle(it->second);
            operands_.clear();
        }
    }

private:
    double number(std::size_t i) const {
        return i < operands_.size() && operands_[i].kind == PDFObj::Kind::num ? operands_[i].number : 0;
    }
    Vec2 point(std::size_t i) const { return gs_.ctm.apply({number(i), number(i + 1)}); }
    Matrix matrixOperands() const {
        return {number(0), number(1), number(2), number(3), number(4), number(5)};
    }
    const PDFObj* operand(std::size_t i, PDFObj::Kind kind) const {
        return i < operands_.size() && operands_[i].kind == kind ? &operands_[i] : nullptr;
    }

    std::string currentLayer() const { return layers_.empty() ? "PDF" : layers_.back(); }

    RGBA colorOperands() const {
        std::vector<double> v;
        for (const PDFObj& o : operands_)
            if (o.kind == PDFObj::Kind::num) v.push_back(o.number);
        switch (v.size()) {
            case 1: return {v[0], v[0], v[0], 1};
            case 3: return {v[0], v[1], v[2], 1};
            case 4: return {(1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3]), 1};
            default: return {0, 0, 0, 1};
        }
    }

    void flush() {
        if (current_.size() >= 2) subpaths_.push_back({std::move(current_), false});
        current_.clear();
    }
    void closePath() {
        if (current_.size() >= 2) subpaths_.push_back({std::move(current_), true});
        current_.clear();
    }

    void curve(Vec2 p1, Vec2 p2, Vec2 p3) {
        const Vec2 p0 = current_.back();
        const int segments = options_.curveSegments < 3 ? 2 : options_.curveSegments;
        for (int i = 1; i < segments; ++i) {
            const double t = double(i) / segments, u = 1 - t;
            current_.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
        }
        current_.push_back(p3);  // the end point exactly
    }

    double strokeWeight() const {
        const Matrix& m = gs_.ctm;
        const double w = gs_.lineWidth * std::sqrt(std::abs(m.a * m.d - m.b * m.c)) * 25.4 / 72;
        return std::isnan(w) || w < 0 ? 0 : w;
    }

    void append(Entity e) {
        if (out_.size() < budget_.entities) out_.push_back(std::move(e));
    }

    void emit(bool stroke, bool fill) {
        flush();
        if (!stroke && !(fill && options_.importFills)) {
            subpaths_.clear();
            return;
        }
        const std::string layer = currentLayer();
        for (const auto& [points, closed] : subpaths_) {
            std::vector<Vec2> mapped;
            mapped.reserve(points.size());
            for (Vec2 p : points) mapped.push_back(options_.map(p, page_));
            if (mapped.size() < 2) continue;
            const std::size_t count = mapped.size();
            Entity e;
            if (!closed && (!fill || count == 2)) {
                if (count == 2)
                    e.geometry = LineGeom{mapped[0], mapped[1]};
                else
                    e.geometry = PolylineGeom::fromPoints(mapped, false);
            } else {
                std::vector<Vec2> ring = mapped;
                if (ring.front().distance(ring.back()) < 1e-9) ring.pop_back();
                e.geometry = PolylineGeom::fromPoints(ring, true);
            }
            e.layer = stroke ? layer : layer + "-FILL";
            e.color = pdfColorRef(stroke ? gs_.stroke : gs_.fill);
            if (stroke) e.lineweight = strokeWeight();
            append(std::move(e));
            if (fill && !stroke && options_.importFills && count != 2) {
                Entity hatch;
                hatch.layer = layer + "-FILL";
                hatch.color = pdfColorRef(gs_.fill);
                HatchGeom h;
                std::vector<PolyVertex> loop;
                loop.reserve(count);
                for (Vec2 p : mapped) loop.push_back({p, 0});
                h.loops.push_back(std::move(loop));
                hatch.geometry = std::move(h);
                append(std::move(hatch));
            }
        }
        subpaths_.clear();
    }

    void markedContent() {
        if (operands_.size() >= 2 && operands_[0].isName("OC")) {
            auto named = [&](const PDFDict* group) -> std::optional<std::string> {
                if (!group) return std::nullopt;
                auto it = group->find("Name");
                if (it == group->end()) return std::nullopt;
                const PDFObj* name = pdf_.resolve(&it->second);
                if (!name || name->kind != PDFObj::Kind::str) return std::nullopt;
                return layerName(PDFFile::text(name->text));
            };
            std::optional<std::string> name;
            if (operands_[1].kind == PDFObj::Kind::name) {
                auto props = resources_.find("Properties");
                if (props != resources_.end())
                    if (const PDFDict* table = pdf_.dict(&props->second))
                        if (auto entry = table->find(operands_[1].text); entry != table->end())
                            name = named(pdf_.dict(&entry->second));
            }
            if (!name) name = named(pdf_.dict(&operands_[1]));
            if (name) {
                layers_.push_back(*name);
                return;
            }
        }
        layers_.push_back(currentLayer());
    }

    void form() {
        const PDFObj* name = operand(0, PDFObj::Kind::name);
        if (!name) return;
        auto xobjects = resources_.find("XObject");
        if (xobjects == resources_.end()) return;
        const PDFDict* table = pdf_.dict(&xobjects->second);
        if (!table) return;
        auto entry = table->find(name->text);
        if (entry == table->end()) return;
        const PDFObj* stream = pdf_.resolve(&entry->second);
        if (!stream || stream->kind != PDFObj::Kind::stream) return;
        const PDFObj* subtype = stream->find("Subtype");
        if (!subtype || !subtype->isName("Form")) return;
        auto data = pdf_.decode(*stream);
        if (!data) return;
        GState inner = gs_;
        if (const PDFObj* matrix = pdf_.resolve(stream->find("Matrix")); matrix && matrix->kind == PDFObj::Kind::array) {
            const auto v = pdfNumbers(pdf_, matrix);
            if (v.size() == 6) inner.ctm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]} * gs_.ctm;
        }
        const PDFDict* formResources = pdf_.dict(stream->find("Resources"));
        run(*data, formResources ? *formResources : resources_, pdf_, inner, page_, options_, out_, depth_ + 1,
            budget_);
    }

    void skipInlineImage() {
        const std::string_view b = lexer_.bytes;
        for (std::size_t p = lexer_.pos; p + 1 < b.size(); ++p) {
            if (b[p] == 'E' && b[p + 1] == 'I' && (p == 0 || PDFLexer::isWhite(static_cast<unsigned char>(b[p - 1])))) {
                lexer_.pos = p + 2;
                return;
            }
        }
        lexer_.pos = b.size();
    }

    // ---- text ----

    void selectFont() {
        fontSize_ = number(1);
        const PDFObj* name = operand(0, PDFObj::Kind::name);
        if (!name) return;
        auto cached = fonts_.find(name->text);
        if (cached == fonts_.end()) {
            const PDFDict* font = nullptr;
            if (auto table = resources_.find("Font"); table != resources_.end())
                if (const PDFDict* fonts = pdf_.dict(&table->second))
                    if (auto entry = fonts->find(name->text); entry != fonts->end()) font = pdf_.dict(&entry->second);
            cached = fonts_.emplace(name->text, fontMap(font, pdf_)).first;
        }
        font_ = cached->second ? &*cached->second : nullptr;
    }

    void nextLine() {
        lineMatrix_ = Matrix{1, 0, 0, 1, 0, -leading_} * lineMatrix_;
        textMatrix_ = lineMatrix_;
    }

    void showText(const std::string& text) {
        if (!options_.importText || pdfBlankText(text)) return;
        const Matrix trm = textMatrix_ * gs_.ctm;
        const double size = fontSize_ * std::sqrt(std::abs(trm.a * trm.d - trm.b * trm.c)) * options_.unitsPerPoint;
        TextGeom t;
        t.position = options_.map({trm.e, trm.f}, page_);
        t.height = std::max(1e-6, 0.7 * size);
        t.rotation = std::atan2(trm.b, trm.a);
        t.content = text;
        t.style = "Standard";
        Entity e;
        e.layer = currentLayer() + "-TEXT";
        e.color = pdfColorRef(gs_.fill);
        e.geometry = std::move(t);
        append(std::move(e));
        const double advance = double(pdfGraphemes(text)) * fontSize_ * 0.5;
        textMatrix_.e += advance * textMatrix_.a;
        textMatrix_.f += advance * textMatrix_.b;
    }

    void showOperand(std::size_t i) {
        if (const PDFObj* s = operand(i, PDFObj::Kind::str)) showText(decodeText(s->text, font_));
    }

    void handle(PdfOp op) {
        switch (op) {
            case PdfOp::q: stack_.push_back(gs_); break;
            case PdfOp::Q:
                if (!stack_.empty()) {
                    gs_ = stack_.back();
                    stack_.pop_back();
                }
                break;
            case PdfOp::cm: gs_.ctm = matrixOperands() * gs_.ctm; break;
            case PdfOp::w: gs_.lineWidth = number(0); break;
            case PdfOp::strokeColor: gs_.stroke = colorOperands(); break;
            case PdfOp::fillColor: gs_.fill = colorOperands(); break;
            case PdfOp::m:
                flush();
                current_ = {point(0)};
                break;
            case PdfOp::l: current_.push_back(point(0)); break;
            case PdfOp::c:
                if (!current_.empty()) curve(point(0), point(2), point(4));
                break;
            case PdfOp::v:
                if (!current_.empty()) curve(current_.back(), point(0), point(2));
                break;
            case PdfOp::y:
                if (!current_.empty()) curve(point(0), point(2), point(2));
                break;
            case PdfOp::h: closePath(); break;
            case PdfOp::re: {
                flush();
                const double x = number(0), y = number(1), w = number(2), h = number(3);
                const Matrix& m = gs_.ctm;
                subpaths_.push_back({{m.apply({x, y}), m.apply({x + w, y}), m.apply({x + w, y + h}), m.apply({x, y + h})},
                                     true});
                break;
            }
            case PdfOp::S: emit(true, false); break;
            case PdfOp::s:
                closePath();
                emit(true, false);
                break;
            case PdfOp::f: emit(false, true); break;
            case PdfOp::B: emit(true, true); break;
            case PdfOp::b:
                closePath();
                emit(true, true);
                break;
            case PdfOp::n:
                subpaths_.clear();
                current_.clear();
                break;
            case PdfOp::BDC: markedContent(); break;
            case PdfOp::BMC: layers_.push_back(currentLayer()); break;
            case PdfOp::EMC:
                if (!layers_.empty()) layers_.pop_back();
                break;
            case PdfOp::BT: textMatrix_ = lineMatrix_ = Matrix{}; break;
            case PdfOp::Tf: selectFont(); break;
            case PdfOp::TL: leading_ = number(0); break;
            case PdfOp::TD:
                leading_ = -number(1);
                [[fallthrough]];
            case PdfOp::Td:
                lineMatrix_ = Matrix{1, 0, 0, 1, number(0), number(1)} * lineMatrix_;
                textMatrix_ = lineMatrix_;
                break;
            case PdfOp::Tm: textMatrix_ = lineMatrix_ = matrixOperands(); break;
            case PdfOp::Tstar: nextLine(); break;
            case PdfOp::Tj: showOperand(0); break;
            case PdfOp::quote:
                nextLine();
                showOperand(0);
                break;
            case PdfOp::dquote:
                nextLine();
                if (!operands_.empty() && operands_.back().kind == PDFObj::Kind::str)
                    showText(decodeText(operands_.back().text, font_));
                break;
            case PdfOp::TJ:
                if (const PDFObj* items = operand(0, PDFObj::Kind::array)) {
                    std::string joined;
                    for (const PDFObj& item : *items->array)
                        if (item.kind == PDFObj::Kind::str) joined += decodeText(item.text, font_);
                    showText(joined);
                }
                break;
            case PdfOp::Do: form(); break;
            case PdfOp::BI: skipInlineImage(); break;
        }
    }

    PDFLexer lexer_;
    const PDFDict& resources_;
    const PDFFile& pdf_;
    GState gs_;
    const BBox2& page_;
    const PDFImportOptions& options_;
    std::vector<Entity>& out_;
    int depth_;
    Budget& budget_;

    std::vector<PDFObj> operands_;
    std::vector<GState> stack_;
    std::vector<std::pair<std::vector<Vec2>, bool>> subpaths_;
    std::vector<Vec2> current_;
    std::vector<std::string> layers_;
    const FontMap* font_ = nullptr;
    double fontSize_ = 12;
    double leading_ = 0;
    Matrix textMatrix_;
    Matrix lineMatrix_;
    std::unordered_map<std::string, std::optional<FontMap>> fonts_;
};

}  // namespace

void run(std::string_view content, const PDFDict& resources, const PDFFile& pdf, const GState& gs, const BBox2& page,
         const PDFImportOptions& options, std::vector<Entity>& out, int depth, Budget& budget) {
    if (depth > kPdfFormDepth) return;
    PdfContentRun(content, resources, pdf, gs, page, options, out, depth, budget).execute();
}

std::vector<Entity> entities(PDFFile& pdf, int page, const PDFImportOptions& options) {
    const auto& pages = pdf.pages();
    if (page < 1 || std::size_t(page) > pages.size())
        throw PDFFile::PDFError("The PDF has " + std::to_string(pages.size()) + " page(s).");
    const PDFFile::Page& p = pages[std::size_t(page) - 1];
    std::string content;
    if (auto it = p.dict.find("Contents"); it != p.dict.end()) {
        const PDFObj* contents = pdf.resolve(&it->second);
        if (contents && contents->kind == PDFObj::Kind::array) {
            for (const PDFObj& part : *contents->array) {
                const PDFObj* stream = pdf.resolve(&part);
                if (!stream) continue;
                if (auto data = pdf.decode(*stream)) {
                    content += *data;
                    content += '\n';
                }
            }
        } else if (contents) {
            if (auto data = pdf.decode(*contents)) {
                content += *data;
                content += '\n';
            }
        }
    }
    std::vector<Entity> out;
    Budget budget;
    run(content, p.resources, pdf, GState{}, p.mediaBox, options, out, 0, budget);
    return out;
}

std::string layerName(std::string_view text) {
    std::string out;
    for (char32_t c : Utf8::codePoints(TextCase::upper(text))) {
        const bool keep = c == '-' || u_isUAlphabetic(UChar32(c)) || (U_GET_GC_MASK(UChar32(c)) & U_GC_N_MASK);
        if (keep)
            Utf8::append(out, c);
        else
            out += '_';
    }
    return out;
}

}  // namespace zorva::PDFImport
