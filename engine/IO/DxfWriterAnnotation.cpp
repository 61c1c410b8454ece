// DXF records of texts (TEXT, MTEXT with columns and background masks,
// ATTDEF), and the records of dimensions, hatches and building elements.

#include "engine/IO/DxfWriterState.h"

#include "engine/Drafting/TextCodes.h"
#include "engine/Drafting/TextColumns.h"
#include "engine/IO/DxfText.h"
#include "engine/Render/TextMaskExchange.h"

#include <cmath>
#include <numbers>

namespace zorva::DXFWriter {

namespace {

double dxfwTextDegrees(double a) {
    if (!std::isfinite(a)) return 0;
    const double twoPi = 2 * std::numbers::pi;
    double r = std::fmod(a, twoPi);
    if (r < 0) r += twoPi;
    if (r >= twoPi) r = 0;
    return r * 180 / std::numbers::pi;
}

std::string dxfwTextStyle(const std::string& style) { return enc(safeName(style.empty() ? "Standard" : style)); }

int dxfwHCode(HAlign h) { return h == HAlign::center ? 1 : h == HAlign::right ? 2 : 0; }
int dxfwVCode(VAlign v) { return v == VAlign::bottom ? 1 : v == VAlign::middle ? 2 : v == VAlign::top ? 3 : 0; }

std::string dxfwPropOr(const std::map<std::string, std::string>& props, const std::string& key,
                       const std::string& fallback) {
    auto it = props.find(key);
    return it == props.end() ? fallback : it->second;
}

}  // namespace

void Writer::text(const TextGeom& t, const Style& style, std::string_view owner) {
    const bool mtext = t.content.find('\n') != std::string::npos || t.width > 0 || entityProps.count("mtext") ||
                       entityProps.count("textMask");
    if (!mtext) {
        head("TEXT", style, owner, "AcDbText");
        gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
        gNum(40, t.height);
        g(1, enc(t.content));
        if (t.rotation != 0) gNum(50, dxfwTextDegrees(t.rotation));
        g(7, dxfwTextStyle(t.style));
        if (t.halign == HAlign::left && t.valign == VAlign::baseline) {
            g(100, "AcDbText");
            return;
        }
        if (t.halign != HAlign::left) gInt(72, dxfwHCode(t.halign));
        gNum(11, t.position.x), gNum(21, t.position.y), gNum(31, 0);
        g(100, "AcDbText");
        if (t.valign != VAlign::baseline) gInt(73, dxfwVCode(t.valign));
        return;
    }

    head("MTEXT", style, owner, "AcDbMText");
    if (auto spec = entityProps.find("textColumns"); spec != entityProps.end())
        if (auto columns = MTextCodes::columns(spec->second, t, 1))
            for (const auto& [code, value] : MTextCodes::columnXData(*columns)) pendingXData.push_back({code, enc(value)});
    gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
    gNum(40, t.height);
    if (t.width > 0) gNum(41, t.width);
    const int h = t.halign == HAlign::left ? 1 : t.halign == HAlign::center ? 2 : 3;
    const int v = t.valign == VAlign::top ? 0 : t.valign == VAlign::middle ? 3 : 6;
    gInt(71, h + v);
    gInt(72, 1);

    // Escapes the codes already hold ("\U+" of a symbol) stay as they are.
    std::string codes = MTextCodes::encode(t.content, 3);
    std::string marked;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes.compare(i, 3, "\\U+") == 0) {
            marked += '\x01';
            i += 2;
        } else {
            marked += codes[i];
        }
    }
    std::string coded;
    for (char c : enc(marked)) {
        if (c == '\x01')
            coded += "\\U+";
        else
            coded += c;
    }
    if (auto kept = entityProps.find("mtext"); kept != entityProps.end()) {
        const std::string plain =
            DXFReader::decodeSpecial(MTextCodes::decode(DXFReader::combineSurrogates(kept->second)));
        if (plain == t.content) coded = enc(kept->second);
    }
    std::string piece;
    for (char c : coded) {
        piece += c;
        if (piece.size() >= 240 && c != '\\') {
            g(3, piece);
            piece.clear();
        }
    }
    g(1, piece);
    g(7, dxfwTextStyle(t.style));
    gNum(11, std::cos(t.rotation)), gNum(21, std::sin(t.rotation)), gNum(31, 0);
    for (const auto& group : TextMaskExchange::mtextGroups(entityProps)) g(static_cast<int>(group.code), group.value);
}

void Writer::attdef(const TextGeom& t, const std::string& tag, const Style& style, std::string_view owner) {
    head("ATTDEF", style, owner, "AcDbText");
    gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
    gNum(40, t.height);
    g(1, enc(dxfwPropOr(entityProps, "default", "")));
    if (t.rotation != 0) gNum(50, dxfwTextDegrees(t.rotation));
    g(7, dxfwTextStyle(t.style));
    if (t.halign != HAlign::left) gInt(72, dxfwHCode(t.halign));
    if (t.halign != HAlign::left || t.valign != VAlign::baseline)
        gNum(11, t.position.x), gNum(21, t.position.y), gNum(31, 0);
    g(100, "AcDbAttributeDefinition");
    g(3, enc(dxfwPropOr(entityProps, "prompt", tag)));
    std::string name = enc(safeName(tag));
    std::replace(name.begin(), name.end(), ' ', '_');
    g(2, name);
    gInt(70, dxfwPropOr(entityProps, "invisible", "") == "1" ? 1 : 0);
    if (t.valign != VAlign::baseline) gInt(74, dxfwVCode(t.valign));
}

// Dimensions, hatches and building elements have no records in this writer
// yet: the anonymous dimension blocks are written empty and the cursor kept
// in step, so each later dimension record still finds its own block.
void Writer::dimension(const DimensionGeom&, const Style&, std::string_view) {
    if (dimCursor < dimBlocks.size()) ++dimCursor;
}

void Writer::dimensionPrimitives(const DimensionGeom&, const std::string&, std::string_view) {}

void Writer::hatch(const HatchGeom&, const Style&, std::string_view) { armedXData.reset(); }

void Writer::element(const BIMElement&) {}

}  // namespace zorva::DXFWriter
