// Fonts of the PDF import, used only for their character maps: a ToUnicode
// CMap read into single codes and ranges, and shown strings decoded through
// it (ISO Latin-1 when a simple font has none).

#include "engine/IO/PDFImport.h"

namespace zorva::PDFImport {

namespace {

// The big-endian value of a string's bytes; of a longer one only the last four count.
std::uint32_t pdfCode(std::string_view bytes) {
    std::uint32_t v = 0;
    for (unsigned char c : bytes) v = (v << 8) | c;
    return v;
}

// A range's base bytes advanced by `offset`: added to the last byte, the
// carry going into the byte before it (wrapping there).
std::string pdfRangeBytes(const std::string& base, std::uint32_t offset) {
    std::string bytes = base;
    if (bytes.empty()) return bytes;
    const std::uint32_t last = static_cast<unsigned char>(bytes.back()) + offset;
    bytes.back() = char(last & 0xFF);
    if (bytes.size() >= 2) {
        auto& before = bytes[bytes.size() - 2];
        before = char((static_cast<unsigned char>(before) + (last >> 8)) & 0xFF);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> FontMap::lookup(std::uint32_t code) const {
    const std::pair<std::uint64_t, std::string>* single = nullptr;
    if (auto it = map.find(code); it != map.end()) single = &it->second;
    // The latest range holding the code, if it is later than the single entry.
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        if (single && r->order < single->first) break;
        if (code >= r->lo && code <= r->hi)
            return PDFText::utf16be(pdfRangeBytes(r->base, code - r->lo)).value_or("");
    }
    if (single) return single->second;
    return std::nullopt;
}

FontMap readCMap(std::string_view bytes, int codeBytes) {
    FontMap font;
    font.codeBytes = codeBytes;
    PDFLexer lexer(bytes);
    std::vector<PDFObj> operands;
    auto decoded = [](const PDFObj& s) { return PDFText::utf16be(s.text).value_or(""); };
    auto width = [](const PDFObj& s) { return std::max<int>(1, int(std::min<std::size_t>(s.text.size(), 1 << 20))); };
    while (auto obj = lexer.object()) {
        if (obj->kind != PDFObj::Kind::op) {
            if (operands.size() >= (1u << 16)) operands.clear();  // far past any real block: malformed
            operands.push_back(std::move(*obj));
            continue;
        }
        const std::string& op = obj->text;
        if (op == "endbfchar") {
            for (std::size_t i = 0; i + 1 < operands.size(); i += 2) {
                if (operands[i].kind != PDFObj::Kind::str || operands[i + 1].kind != PDFObj::Kind::str) continue;
                font.map[pdfCode(operands[i].text)] = {font.rows++, decoded(operands[i + 1])};
                font.codeBytes = width(operands[i]);
            }
        } else if (op == "endbfrange" && operands.size() > 2) {
            for (std::size_t i = 0; i + 2 < operands.size(); i += 3) {
                if (operands[i].kind != PDFObj::Kind::str || operands[i + 1].kind != PDFObj::Kind::str) continue;
                const std::uint32_t lo = pdfCode(operands[i].text), hi = pdfCode(operands[i + 1].text);
                font.codeBytes = width(operands[i]);
                const PDFObj& target = operands[i + 2];
                if (target.kind == PDFObj::Kind::array) {
                    if (hi < lo) continue;
                    for (std::size_t j = 0; j < target.array->size() && j <= std::size_t(hi - lo); ++j)
                        if ((*target.array)[j].kind == PDFObj::Kind::str)
                            font.map[lo + std::uint32_t(j)] = {font.rows++, decoded((*target.array)[j])};
                } else if (target.kind == PDFObj::Kind::str && lo <= hi && hi - lo <= 65535) {
                    font.ranges.push_back({lo, hi, target.text, font.rows++});
                }
            }
        }
        if (op == "endbfchar" || op == "endbfrange" || op == "beginbfchar" || op == "beginbfrange") operands.clear();
    }
    return font;
}

std::optional<FontMap> fontMap(const PDFDict* font, const PDFFile& pdf) {
    if (!font) return std::nullopt;
    auto subtype = font->find("Subtype");
    const bool type0 = subtype != font->end() && subtype->second.isName("Type0");
    const int codeBytes = type0 ? 2 : 1;
    if (auto it = font->find("ToUnicode"); it != font->end())
        if (const PDFObj* stream = pdf.resolve(&it->second))
            if (auto data = pdf.decode(*stream)) return readCMap(*data, codeBytes);
    if (type0) {
        FontMap empty;
        empty.codeBytes = 2;
        return empty;
    }
    return std::nullopt;
}

std::string decodeText(std::string_view bytes, const FontMap* font) {
    if (!font) return PDFText::latin1(bytes);
    std::string out;
    const std::size_t step = std::size_t(std::max(1, font->codeBytes));
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        const auto chunk = bytes.substr(i, step);
        const std::uint32_t code = pdfCode(chunk);
        if (auto text = font->lookup(code))
            out += *text;
        else if (chunk.size() == 1)
            out += PDFText::latin1(chunk);
    }
    return out;
}

}  // namespace zorva::PDFImport
