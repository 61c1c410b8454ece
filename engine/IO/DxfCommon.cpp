// The common properties every entity read from DXF gets from its record:
// layer, colour, line type, line weight, and the props for facts without a
// field of their own (source handle, elevation, transparency, text mask and
// columns, MText formatting, the program's own extended data).

#include "engine/Drafting/TextColumns.h"
#include "engine/IO/DxfExtras.h"
#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/Format.h"
#include "engine/Render/TextMaskExchange.h"

#include <cmath>

namespace zorva::DXFReader {

namespace {

ColorRef dxfEntityColor(const DXFRecord& record, bool& explicitColor) {
    explicitColor = false;
    if (const DXFPair* rgb = record.first(420)) {
        const std::int64_t v = rgb->asInt();
        explicitColor = true;
        return ColorRef::rgb(static_cast<std::uint8_t>((v >> 16) & 255), static_cast<std::uint8_t>((v >> 8) & 255),
                             static_cast<std::uint8_t>(v & 255));
    }
    const DXFPair* aci = record.first(62);
    if (!aci) return ColorRef::byLayer();
    const std::int64_t v = aci->asInt();
    if (v == 0) return ColorRef::byBlock();
    if (v == 256 || v < 0) return ColorRef::byLayer();
    explicitColor = true;
    return ColorRef::aci(static_cast<int>(std::min<std::int64_t>(v, 255)));
}

std::optional<std::string> dxfEntityLinetype(const DXFRecord& record) {
    const DXFPair* p = record.first(6);
    if (!p) return std::nullopt;
    const std::string_view name = dxfTrim(p->value());
    auto upperIs = [&](std::string_view word) {
        return name.size() == word.size() && std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
               });
    };
    if (name.empty() || upperIs("BYLAYER")) return std::nullopt;
    if (upperIs("BYBLOCK")) return "ByBlock";
    if (upperIs("CONTINUOUS")) return "Continuous";
    return std::string(name);
}

std::optional<double> dxfEntityLineweight(const DXFRecord& record) {
    const DXFPair* p = record.first(370);
    if (!p) return std::nullopt;
    const std::int64_t v = p->asInt();
    if (v >= 0) return static_cast<double>(v) / 100;
    if (v == -2) return -2.0;  // by block
    return std::nullopt;
}

void dxfElevation(const DXFRecord& record, std::map<std::string, std::string>& props) {
    const double sign = dxfMirrored(record) ? -1 : 1;
    std::optional<double> z;
    const char* key = "elevation";
    const std::string& type = record.type;
    if (type == "LWPOLYLINE") {
        if (const auto v = record.d(38)) z = sign * *v;
    } else if (type == "CIRCLE" || type == "ARC") {
        if (const auto v = record.d(30)) z = sign * *v;
    } else if (type == "LINE") {
        const auto z0 = record.d(30), z1 = record.d(31);
        if (z0 && z1 && std::fabs(*z0 - *z1) < 1e-9) z = *z0;  // a level line only
    } else if (type == "POINT") {
        z = record.d(30);
        key = "z";
    }
    if (z && std::isfinite(*z) && std::fabs(*z) > 1e-12) props[key] = fmt(*z, 6);
}

void dxfMText(const DXFRecord& record, Entity& e, bool explicitColor) {
    std::vector<TextMaskExchange::Group> maskGroups;
    std::vector<MTextCodes::ColumnGroup> columnGroups;
    maskGroups.reserve(record.pairs.size());
    columnGroups.reserve(record.pairs.size());
    for (const DXFPair& p : record.pairs) {
        maskGroups.push_back({p.code, std::string(p.value())});
        columnGroups.emplace_back(p.code, std::string(p.value()));
    }
    for (auto& [key, value] : TextMaskExchange::props(maskGroups)) e.props.emplace(key, value);
    if (!e.props.contains("textColumns"))
        if (const auto columns = MTextCodes::columns(columnGroups))
            if (const auto spec = MTextCodes::spec(*columns)) e.props["textColumns"] = spec->first;
    std::string raw;
    for (std::string_view v : record.all(3)) raw += v;
    for (std::string_view v : record.all(1)) raw += v;
    const MTextFormat format = MTextFormatting::leading(raw);
    if (format.hasFormatting) {
        e.props["mtext"] = raw;
        if (format.font) e.props["font"] = *format.font;
        if (format.bold) e.props["bold"] = "1";
        if (format.italic) e.props["italic"] = "1";
        if (format.underline) e.props["underline"] = "1";
    }
    if (format.color && !explicitColor && e.color.isByLayer()) e.color = *format.color;
}

}  // namespace

Entity Reader::common(const DXFRecord& record, Geometry geometry) {
    Entity e;
    bool explicitColor = false;
    e.color = dxfEntityColor(record, explicitColor);
    e.linetype = dxfEntityLinetype(record);
    e.lineweight = dxfEntityLineweight(record);
    if (const DXFPair* handle = record.first(5)) e.props["dxfHandle"] = std::string(dxfTrim(handle->value()));
    dxfElevation(record, e.props);
    for (auto& [key, value] : DXFXData::read(record.pairs)) e.props.emplace(key, std::move(value));
    if (const DXFPair* t = record.first(440)) {
        const std::int64_t v = t->asInt();
        if (v & 0x2000000)
            e.props["transparency"] = fmt(std::round((1 - static_cast<double>(v & 255) / 255) * 100), 0);
    }
    const std::string& type = record.type;
    if (type == "HATCH") {
        if (record.integer(70) == 0)
            if (auto definition = hatchDefinition(record)) e.props["_hatchdef"] = std::move(*definition);
    } else if (type == "WIPEOUT") {
        e.props["wipeout"] = "1";
    } else if (type == "MTEXT") {
        dxfMText(record, e, explicitColor);
    }
    const DXFPair* layer = record.first(8);
    const std::string_view layerName = layer ? dxfTrim(layer->value()) : std::string_view();
    e.layer = layerName.empty() ? std::string("0") : decodeSpecial(layerName);
    e.geometry = std::move(geometry);
    return e;
}

}  // namespace zorva::DXFReader
