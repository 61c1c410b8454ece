// The TABLES section: layers, line types, text styles and dimension styles
// into the document's tables, and the block record names other sections
// resolve handles with. A row whose name (letter case ignored) is already
// in a table replaces that row in place.

#include "engine/IO/DxfExtras.h"
#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/EnumTable.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Styles.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace zorva::DXFReader {

namespace {

// Rows of one table by folded name, so a file with many rows costs one hash
// per row rather than a scan of the table.
template <class Row>
class DxfRowIndex {
public:
    explicit DxfRowIndex(const std::vector<Row>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) index_.emplace(TextCase::folded(rows[i].name), i);
    }
    // Replaces the row of the same name (all of it, name included) or appends it.
    Row* put(Table<Row>& table, const std::string& name) {
        const std::string key = TextCase::folded(name);
        if (auto it = index_.find(key); it != index_.end()) return &table.mut()[it->second];
        index_.emplace(key, table.size());
        table.mut().emplace_back();
        return &table.mut().back();
    }

private:
    std::unordered_map<std::string, std::size_t> index_;
};

std::string dxfTableName(const DXFRecord& record) {
    const DXFPair* p = record.first(2);
    return p ? std::string(dxfTrim(p->value())) : std::string();
}

void dxfLayerRow(Reader& reader, const DXFRecord& record) {
    const DXFPair* namePair = record.first(2);
    if (!namePair) return;
    const std::string name = decodeSpecial(dxfTrim(namePair->value()));
    if (name.empty()) return;
    Layer layer;
    layer.name = name;
    layer.visible = true;
    std::int64_t index = record.integer(62);
    if (index < 0) {
        layer.visible = false;
        // The most negative value has no positive magnitude; it reads as the default.
        index = index == std::numeric_limits<std::int64_t>::min() ? 7 : -index;
    }
    if (index == 0) index = 7;
    layer.color = DXFColors::rgba(index);
    if (const DXFPair* rgb = record.first(420)) {
        const std::int64_t v = rgb->asInt();
        layer.color = RGBA(((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1);
    }
    const std::int64_t flags = record.integer(70);
    layer.frozen = flags & 1;
    layer.locked = flags & 4;
    const std::int64_t weight = record.integer(370, -1);
    layer.lineweight = weight < 0 ? 0.25 : static_cast<double>(weight) / 100;
    const DXFPair* linetype = record.first(6);
    layer.linetype = linetype ? std::string(dxfTrim(linetype->value())) : "Continuous";
    if (TextCase::upper(layer.linetype) == "CONTINUOUS") layer.linetype = "Continuous";
    layer.plot = record.integer(290, 1) != 0;
    const auto transparency = xdataGroups(record.pairs, "AcCmTransparency");
    for (const DXFPair& p : transparency) {
        if (p.code != 1071) continue;
        const std::int64_t v = p.asInt();
        if (v & 0x2000000) layer.transparency = std::round((1 - static_cast<double>(v & 255) / 255) * 100) / 100;
        break;
    }
    // The row of that name (or a new one), replaced whole, letter case of the name included.
    reader.ensureLayer(name);
    reader.doc.layers.mut()[*reader.layerIndex(name)] = std::move(layer);
}

void dxfLinetypeRow(DxfRowIndex<Linetype>& index, ZorvaDocument& doc, const DXFRecord& record) {
    const std::string name = dxfTableName(record);
    const std::string upper = TextCase::upper(name);
    if (name.empty() || upper == "BYLAYER" || upper == "BYBLOCK" || upper == "CONTINUOUS") return;
    std::vector<double> pattern;
    for (std::string_view v : record.all(49)) pattern.push_back(dxfReal(v).value_or(0.0));
    const DXFPair* description = record.first(3);
    const std::size_t before = doc.linetypes.size();
    Linetype* row = index.put(doc.linetypes, name);
    if (doc.linetypes.size() != before) row->name = name;  // a new row; an old one keeps its name
    row->pattern = std::move(pattern);
    if (description && !description->value().empty()) row->description = std::string(description->value());
}

void dxfTextStyleRow(DxfRowIndex<TextStyle>& index, ZorvaDocument& doc, const DXFRecord& record) {
    const std::string name = dxfTableName(record);
    if (name.empty() || (record.integer(70) & 1)) return;  // shape files are not text styles
    const DXFPair* filePair = record.first(3);
    const std::string file = filePair ? std::string(dxfTrim(filePair->value())) : std::string();
    const auto acad = xdataGroups(record.pairs, "ACAD");
    std::optional<std::string> face;
    std::optional<std::int64_t> fontFlags;
    for (const DXFPair& p : acad) {
        if (p.code == 1000 && !face) face = std::string(p.value());
        if (p.code == 1071 && !fontFlags) fontFlags = p.asInt();
    }
    std::string font = DXFFonts::family(file, face);
    if (fontFlags) {
        if ((*fontFlags & 0x2000000) && !TextCase::lower(font).ends_with("bold")) font += " Bold";
        if ((*fontFlags & 0x1000000) && !TextCase::lower(font).ends_with("italic")) font += " Italic";
    }
    if (!file.empty()) doc.setVariable("DXFFONT:" + TextCase::upper(name), file);
    TextStyle style;
    style.name = name;
    style.font = font;
    style.height = record.d(40).value_or(0.0);
    style.widthFactor = record.d(41).value_or(1.0);
    style.oblique = record.d(50).value_or(0.0) * kDxfDegrees;
    *index.put(doc.textStyles, name) = std::move(style);
}

void dxfDimStyleRow(Reader& reader, DxfRowIndex<DimStyle>& index, const DXFRecord& record) {
    const std::string name = dxfTableName(record);
    if (name.empty()) return;
    DimStyle style;
    style.name = name;
    style.textHeight = record.d(140).value_or(2.5);
    style.arrowSize = record.d(41).value_or(2.5);
    style.arrow = ArrowKind::closedFilled;
    style.extensionOffset = record.d(42).value_or(1.0);
    style.extensionExtend = record.d(44).value_or(1.25);
    style.textGap = std::fabs(record.d(147).value_or(0.8));
    style.decimals = record.integer(271, 0);
    style.linearScale = 1.0;
    style.scale = 1.0;
    if (const auto s = record.d(40); s && *s > 0) style.scale = *s;
    if (const auto s = record.d(144); s && *s != 0) style.linearScale = *s;
    if (const DXFPair* post = record.first(3); post && !post->value().empty()) {
        const std::string_view v = post->value();
        const std::size_t cut = v.find("<>");
        if (cut != std::string_view::npos && v.find("<>", cut + 2) == std::string_view::npos) {
            style.prefix = std::string(v.substr(0, cut));
            style.suffix = std::string(v.substr(cut + 2));
        } else {
            style.suffix = std::string(v);
        }
    }
    const auto tick = [&](std::int64_t code) { return record.d(code).value_or(0.0) > 0; };
    const DXFPair* blockName = record.first(5);
    const DXFPair* arrowRecord = record.first(342);
    if (record.integer(176, 0) == 0 && (tick(142) || tick(143))) {
        style.arrow = ArrowKind::architecturalTick;
    } else if (const auto kind = blockName ? arrow(blockName->value()) : std::nullopt) {
        style.arrow = *kind;
    } else if (arrowRecord && !dxfTrim(arrowRecord->value()).empty()) {
        reader.pendingArrowHandles[name] = TextCase::upper(dxfTrim(arrowRecord->value()));
    }
    const auto own = DXFXData::read(record.pairs);
    if (const auto it = own.find("arrow"); it != own.end()) {
        if (const auto kind = parseEnum<ArrowKind>(it->second)) {
            style.arrow = *kind;
            reader.pendingArrowHandles.erase(name);
        }
    }
    *index.put(reader.doc.dimStyles, name) = std::move(style);
    reader.dimStyleNames.insert(TextCase::lower(name));
}

}  // namespace

void Reader::tables(const std::vector<DXFRecord>& records) {
    DxfRowIndex<Linetype> linetypes(*doc.linetypes);
    DxfRowIndex<TextStyle> textStyles(*doc.textStyles);
    DxfRowIndex<DimStyle> dimStyles(*doc.dimStyles);
    for (const DXFRecord& record : records) {
        if (record.type == "BLOCK_RECORD") {
            const DXFPair* handle = record.first(5);
            const DXFPair* name = record.first(2);
            if (handle && name)
                blockRecordNames[TextCase::upper(dxfTrim(handle->value()))] = std::string(dxfTrim(name->value()));
        } else if (record.type == "LAYER") {
            dxfLayerRow(*this, record);
        } else if (record.type == "LTYPE") {
            dxfLinetypeRow(linetypes, doc, record);
        } else if (record.type == "STYLE") {
            dxfTextStyleRow(textStyles, doc, record);
        } else if (record.type == "DIMSTYLE") {
            dxfDimStyleRow(*this, dimStyles, record);
        }
    }
    // Block records and dimension styles resolve each other within the section, in either order.
    for (const auto& [style, handle] : pendingArrowHandles) {
        const auto block = blockRecordNames.find(handle);
        if (block == blockRecordNames.end()) continue;
        const auto kind = arrow(block->second);
        if (!kind) continue;
        for (auto& row : doc.dimStyles.mut())
            if (TextCase::equalIgnoringCase(row.name, style)) {
                row.arrow = *kind;
                break;
            }
    }
    pendingArrowHandles.clear();
}

}  // namespace zorva::DXFReader
