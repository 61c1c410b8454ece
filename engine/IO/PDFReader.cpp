#include "engine/IO/PDFReader.h"

#include "engine/IO/RawDeflate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace zorva {

namespace {

constexpr int kPdfLookups = 32;
constexpr int kPdfPageDepth = 64;
const BBox2 kPdfLetterBox{{0, 0}, {612, 792}};

bool pdfDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int64_t> pdfDigits(std::string_view digits) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

// A number that must become an integer: finite and within [lo, hi], else nothing.
std::optional<std::int64_t> pdfWhole(double v, double lo, double hi) {
    if (!std::isfinite(v)) return std::nullopt;
    v = std::trunc(v);
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// A direct number entry of a dictionary.
std::optional<double> pdfDirectNumber(const PDFDict& d, std::string_view key) {
    auto it = d.find(key);
    if (it == d.end() || it->second.kind != PDFObj::Kind::num) return std::nullopt;
    return it->second.number;
}

}  // namespace

PDFFile::PDFFile(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.size() <= 8) throw PDFError("Not a PDF file.");
    const auto header = std::string_view(bytes_).substr(0, 1024).find("%PDF-");
    if (header == std::string_view::npos) throw PDFError("Not a PDF file.");
    scan();
    if (objects.empty()) throw PDFError("No objects found (damaged PDF?).");
    expandObjectStreams();
}

// ---- the scan --------------------------------------------------------------------

void PDFFile::scan() {
    const std::string_view b = bytes_;
    const std::size_t count = b.size();
    if (count < 3) return;
    std::size_t l = 0;
    while (count - l >= 3) {
        l = b.find("obj", l);
        if (l == std::string_view::npos) break;
        std::size_t e = l + 1;
        // The object and generation numbers in front of "obj", read backwards.
        auto header = [&]() -> std::optional<std::int64_t> {
            if (l == 0) return std::nullopt;
            std::ptrdiff_t i = std::ptrdiff_t(l) - 1;
            while (i >= 0 && PDFLexer::isWhite(static_cast<unsigned char>(b[i]))) --i;
            if (i < 0) return std::nullopt;
            std::ptrdiff_t j = i;
            while (j >= 0 && pdfDigit(b[j])) --j;
            if (j == i || j < 0) return std::nullopt;
            const auto generation = b.substr(j + 1, i - j);
            if (!PDFLexer::isWhite(static_cast<unsigned char>(b[j]))) return std::nullopt;
            while (j >= 0 && PDFLexer::isWhite(static_cast<unsigned char>(b[j]))) --j;
            if (j < 0) return std::nullopt;
            std::ptrdiff_t k = j;
            while (k >= 0 && pdfDigit(b[k])) --k;
            if (k == j) return std::nullopt;
            if (k >= 0) {
                const auto before = static_cast<unsigned char>(b[k]);
                if (!PDFLexer::isWhite(before) && !PDFLexer::isDelimiter(before)) return std::nullopt;
            }
            auto number = pdfDigits(b.substr(k + 1, j - k));
            if (!number || !pdfDigits(generation)) return std::nullopt;
            return number;
        };
        if (auto number = header()) {
            PDFLexer lexer(b, l + 3);
            if (auto obj = lexer.object()) {
                lexer.ws();
                lexer.pos = std::min(lexer.pos, count);  // past the end after an open hex string
                std::size_t end = lexer.pos;
                if (obj->kind == PDFObj::Kind::dict && b.substr(lexer.pos, 6) == "stream") {
                    std::size_t start = lexer.pos + 6;
                    if (start < count && b[start] == '\r') ++start;
                    if (start < count && b[start] == '\n') ++start;
                    start = std::min(start, count);
                    std::optional<double> length;
                    if (const PDFObj* len = obj->find("Length")) {
                        if (len->kind == PDFObj::Kind::num) {
                            length = len->number;
                        } else if (len->kind == PDFObj::Kind::ref) {
                            auto it = objects.find(len->refNumber);
                            if (it != objects.end() && it->second.kind == PDFObj::Kind::num) length = it->second.number;
                        }
                    }
                    std::optional<std::size_t> dataEnd;
                    if (length) {
                        if (auto whole = pdfWhole(*length, 0, double(count))) {
                            const std::size_t stop = start + std::size_t(*whole);
                            if (stop <= count) {
                                const std::size_t from = std::min(stop, count - 1);
                                if (b.substr(from, 20).find("endstream") != std::string_view::npos) dataEnd = stop;
                            }
                        }
                    }
                    if (!dataEnd) {
                        std::size_t p = b.find("endstream", start);
                        if (p == std::string_view::npos) p = count >= start + 9 ? count - 8 : start;
                        while (p > start && (b[p - 1] == '\r' || b[p - 1] == '\n')) --p;
                        dataEnd = p;
                    }
                    obj = PDFObj::makeStream(obj->dictionary, b.substr(start, *dataEnd - start));
                    end = *dataEnd;
                }
                objects.insert_or_assign(*number, std::move(*obj));
                e = std::max(l + 3, end);
            }
        }
        l = e;
    }
}

void PDFFile::expandObjectStreams() {
    std::vector<std::int64_t> numbers;
    for (const auto& [number, obj] : objects)
        if (obj.kind == PDFObj::Kind::stream) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    for (std::int64_t number : numbers) {
        const PDFObj stream = objects.at(number);
        const PDFDict& d = *stream.dictionary;
        auto type = d.find("Type");
        if (type == d.end() || !type->second.isName("ObjStm")) continue;
        auto n = pdfDirectNumber(d, "N");
        auto first = pdfDirectNumber(d, "First");
        if (!n || !first) continue;
        auto data = decode(stream);
        if (!data) continue;
        const double size = double(data->size());
        // Past the data there is nothing to read: no more pairs than bytes.
        auto pairs = pdfWhole(*n, 0, size);
        auto firstAt = pdfWhole(*first, 0, size);
        if (!pairs || !firstAt) continue;
        PDFLexer lexer(*data);
        std::vector<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>> table;
        for (std::int64_t i = 0; i < *pairs; ++i) {
            auto a = lexer.object();
            if (!a || a->kind != PDFObj::Kind::num) break;
            auto b = lexer.object();
            if (!b || b->kind != PDFObj::Kind::num) break;
            table.emplace_back(pdfWhole(a->number, -9.2e18, 9.2e18), pdfWhole(b->number, 0, size));
        }
        for (const auto& [member, offset] : table) {
            if (!member || !offset || objects.count(*member)) continue;
            const std::size_t at = std::size_t(*firstAt) + std::size_t(*offset);
            if (at >= data->size()) continue;
            PDFLexer reader(*data, at);
            if (auto obj = reader.object()) objects.emplace(*member, std::move(*obj));
        }
    }
}

// ---- resolving and decoding -----------------------------------------------------

const PDFObj* PDFFile::resolve(const PDFObj* obj) const {
    for (int lookups = 0; obj && obj->kind == PDFObj::Kind::ref; ++lookups) {
        if (lookups == kPdfLookups) return obj;
        auto it = objects.find(obj->refNumber);
        if (it == objects.end()) return nullptr;
        obj = &it->second;
    }
    return obj;
}

const PDFDict* PDFFile::dict(const PDFObj* obj) const {
    obj = resolve(obj);
    if (!obj || (obj->kind != PDFObj::Kind::dict && obj->kind != PDFObj::Kind::stream)) return nullptr;
    return obj->dictionary.get();
}

std::optional<std::string> PDFFile::inflateOne(std::string_view data) const {
    if (data.size() < 3) return std::nullopt;
    const std::size_t limit = std::min(streamLimit, inflateBudget);
    auto attempt = [&](std::string_view raw) -> std::optional<std::string> {
        try {
            auto out = RawDeflate::inflatePortable(
                std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), limit);
            return std::string(out.begin(), out.end());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // The two bytes of the zlib header are skipped unexamined; the Adler-32
    // trailer is never checked.
    auto out = attempt(data.substr(2));
    if (!out && data.size() >= 7) out = attempt(data.substr(2, data.size() - 6));
    if (out) inflateBudget -= std::min(inflateBudget, out->size());
    return out;
}

std::optional<std::string> PDFFile::decode(const PDFObj& obj) const {
    if (obj.kind != PDFObj::Kind::stream) return std::nullopt;
    std::vector<std::string> filters;
    if (const PDFObj* f = resolve(obj.find("Filter"))) {
        if (f->kind == PDFObj::Kind::name) {
            filters.push_back(f->text);
        } else if (f->kind == PDFObj::Kind::array) {
            for (const PDFObj& item : *f->array)
                if (const PDFObj* r = resolve(&item); r && r->kind == PDFObj::Kind::name) filters.push_back(r->text);
        }
    }
    if (filters.empty()) return std::string(obj.data);
    for (const auto& f : filters)
        if (f != "FlateDecode" && f != "Fl") return std::nullopt;

    std::string d(obj.data);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        auto out = inflateOne(d);
        if (!out) return std::nullopt;
        d = std::move(*out);
        const PDFDict* parms = dict(obj.find("DecodeParms"));
        if (!parms) continue;
        auto predictor = pdfDirectNumber(*parms, "Predictor");
        if (!predictor || !(*predictor >= 10)) continue;
        // Out-of-range parameters read as missing, so nothing is sized by them.
        auto param = [&](std::string_view key) -> std::int64_t {
            auto v = pdfDirectNumber(*parms, key);
            if (!v) return -1;
            return pdfWhole(*v, 1, double(1 << 24)).value_or(-1);
        };
        std::int64_t colors = param("Colors"), bits = param("BitsPerComponent"), columns = param("Columns");
        if (colors < 0) colors = 1;
        if (bits < 0) bits = 8;
        if (columns < 0) columns = 1;
        const double rowBits = double(colors) * double(bits) * double(columns);
        const double rowBytes = std::max(1.0, std::ceil(rowBits / 8));
        const double pixelBytes = std::max(1.0, std::ceil(double(colors) * double(bits) / 8));
        if (rowBytes > double(d.size())) {
            d.clear();  // not one row
            continue;
        }
        d = unpredict(d, std::size_t(rowBytes), std::size_t(pixelBytes));
    }
    return d;
}

std::string PDFFile::unpredict(std::string_view data, std::size_t rowWidth, std::size_t pixelWidth) {
    std::string out;
    if (rowWidth == 0 || rowWidth > data.size()) return out;
    std::string previous(rowWidth, '\0');
    std::string row(rowWidth, '\0');
    for (std::size_t start = 0; start < data.size() && data.size() - start >= rowWidth; start += rowWidth + 1) {
        const auto type = static_cast<unsigned char>(data[start]);
        std::fill(row.begin(), row.end(), '\0');
        const std::size_t have = std::min(rowWidth, data.size() - start - 1);
        std::memcpy(row.data(), data.data() + start + 1, have);
        for (std::size_t i = 0; i < rowWidth; ++i) {
            const int a = i >= pixelWidth ? static_cast<unsigned char>(row[i - pixelWidth]) : 0;
            const int b = static_cast<unsigned char>(previous[i]);
            const int c = i >= pixelWidth ? static_cast<unsigned char>(previous[i - pixelWidth]) : 0;
            int add = 0;
            switch (type) {
                case 1: add = a; break;
                case 2: add = b; break;
                case 3: add = (a + b) / 2; break;
                case 4: {
                    const int p = a + b - c;
                    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: break;
            }
            row[i] = char((static_cast<unsigned char>(row[i]) + add) & 0xFF);
        }
        out += row;
        previous = row;
    }
    return out;
}

std::string PDFFile::text(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
        return PDFText::utf16be(bytes.substr(2)).value_or("");
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return PDFText::validUtf8(bytes.substr(3));
    return PDFText::latin1(bytes);
}

// ---- pages -----------------------------------------------------------------------

std::vector<double> pdfNumbers(const PDFFile& pdf, const PDFObj* value) {
    std::vector<double> out;
    const PDFObj* v = pdf.resolve(value);
    if (!v || v->kind != PDFObj::Kind::array) return out;
    for (const PDFObj& item : *v->array)
        if (const PDFObj* r = pdf.resolve(&item); r && r->kind == PDFObj::Kind::num) out.push_back(r->number);
    return out;
}

std::optional<BBox2> pdfBox(const PDFFile& pdf, const PDFObj* value) {
    const auto n = pdfNumbers(pdf, value);
    if (n.size() != 4) return std::nullopt;
    return BBox2{{std::min(n[0], n[2]), std::min(n[1], n[3])}, {std::max(n[0], n[2]), std::max(n[1], n[3])}};
}

const std::vector<PDFFile::Page>& PDFFile::pages() {
    if (pages_) return *pages_;
    std::vector<Page> found;
    std::vector<std::int64_t> numbers;
    numbers.reserve(objects.size());
    for (const auto& entry : objects) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());

    // The walk of the page tree: inherited box and resources, depth-limited
    // so a cyclic tree ends. Each Pages node is expanded once: a node listed
    // twice in its own Kids (or shared down a chain) would otherwise double
    // the walk at every level.
    std::unordered_set<const PDFDict*> expanded;
    auto walk = [&](auto&& self, const PDFObj* node, std::optional<BBox2> box, const PDFDict* resources,
                    int depth) -> void {
        if (depth >= kPdfPageDepth) return;
        const PDFDict* d = dict(node);
        if (!d) return;
        if (auto it = d->find("MediaBox"); it != d->end())
            if (auto own = pdfBox(*this, &it->second)) box = own;
        if (auto it = d->find("Resources"); it != d->end())
            if (const PDFDict* r = dict(&it->second)) resources = r;
        auto type = d->find("Type");
        if ((type != d->end() && type->second.isName("Pages")) || d->count("Kids")) {
            auto kidsEntry = d->find("Kids");
            if (kidsEntry == d->end() || !expanded.insert(d).second) return;
            const PDFObj* kids = resolve(&kidsEntry->second);
            if (kids && kids->kind == PDFObj::Kind::array)
                for (const PDFObj& kid : *kids->array) self(self, &kid, box, resources, depth + 1);
            return;
        }
        found.push_back({*d, box.value_or(kPdfLetterBox), resources ? *resources : PDFDict{}});
    };

    for (std::int64_t number : numbers) {
        const PDFObj& obj = objects.at(number);
        if (obj.kind != PDFObj::Kind::dict && obj.kind != PDFObj::Kind::stream) continue;
        const PDFObj* type = obj.find("Type");
        if (!type || !type->isName("Catalog")) continue;
        if (const PDFObj* root = obj.find("Pages")) walk(walk, root, std::nullopt, nullptr, 0);
        break;
    }
    if (found.empty()) {
        for (std::int64_t number : numbers) {
            const PDFObj& obj = objects.at(number);
            if (obj.kind != PDFObj::Kind::dict && obj.kind != PDFObj::Kind::stream) continue;
            const PDFObj* type = obj.find("Type");
            if (!type || !type->isName("Page")) continue;
            const PDFDict* resources = dict(obj.find("Resources"));
            found.push_back({*obj.dictionary, kPdfLetterBox, resources ? *resources : PDFDict{}});
        }
    }
    pages_ = std::move(found);
    return *pages_;
}

}  // namespace zorva
