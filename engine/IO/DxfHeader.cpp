// The two readers that work on raw pairs: the prescan of the OBJECTS section
// (wherever it stands, because entities and blocks refer by handle to the
// layouts and image files defined there) and the HEADER variables.

#include "engine/IO/DxfExtras.h"
#include "engine/IO/DxfReaderState.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

namespace zorva::DXFReader {

namespace {

std::string dxfHandle(std::string_view value) { return TextCase::upper(dxfTrim(value)); }

void dxfPrescanLayout(Reader& reader, const DXFRecord& record) {
    // Extended data, where other applications keep names of their own, ends the record proper.
    std::size_t limit = 0;
    while (limit < record.pairs.size() && record.pairs[limit].code < 1000) ++limit;
    const auto proper = record.pairs.subspan(0, limit);
    std::string_view name;
    std::string owner;
    for (const DXFPair& p : proper) {
        if (p.code == 1) name = dxfTrim(p.value());
        if (p.code == 330) owner = dxfHandle(p.value());
    }
    if (name.empty()) return;
    const std::string layoutName(name);
    reader.layoutInfo.push_back({layoutName, record.integer(71), owner});

    if (TextCase::upper(layoutName) != "MODEL") {
        const auto width = record.d(44), height = record.d(45);
        if (width && height && *width > 1 && *height > 1) {
            const bool turned = record.integer(73) % 2 == 1;
            const DXFPair* paperName = record.first(4);
            std::string paper = paperName ? std::string(dxfTrim(paperName->value())) : "";
            if (paper.empty()) paper = "Custom";
            reader.layoutPaper[layoutName] =
                turned ? PaperSize{paper, *height, *width} : PaperSize{paper, *width, *height};
        }
    }
    const auto own = DXFXData::read(record.pairs);
    if (own.contains("zorvaLayout")) {
        std::map<std::string, std::string> title;
        for (const auto& [key, value] : own)
            if (key.starts_with("tb:")) title[key.substr(3)] = value;
        reader.layoutTitle[layoutName] = std::move(title);
    }
}

}  // namespace

void Reader::prescan(std::span<const DXFPair> pairs) {
    std::size_t start = pairs.size();
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        if (pairs[i].code == 2 && dxfTrim(pairs[i].value()) == "OBJECTS" && dxfTrim(pairs[i - 1].value()) == "SECTION") {
            start = i + 1;
            break;
        }
    }
    if (start >= pairs.size()) return;
    std::size_t end = start;
    while (end < pairs.size() && !(pairs[end].code == 0 && dxfTrim(pairs[end].value()) == "ENDSEC")) ++end;
    for (const DXFRecord& record : dxfRecords(pairs.subspan(start, end - start))) {
        if (record.type == "IMAGEDEF") {
            const DXFPair* handle = record.first(5);
            const DXFPair* path = record.first(1);
            if (handle && path) imageDefs[dxfHandle(handle->value())] = std::string(path->value());
        } else if (record.type == "LAYOUT") {
            dxfPrescanLayout(*this, record);
        }
    }
}

void Reader::header(std::span<const DXFPair> pairs) {
    std::size_t i = 0;
    while (i < pairs.size() && pairs[i].code != 9) ++i;
    while (i < pairs.size()) {
        const std::string_view name = dxfTrim(pairs[i].value());
        std::size_t next = i + 1;
        while (next < pairs.size() && pairs[next].code != 9) ++next;
        if (next > i + 1) {
            const std::string_view value = pairs[i + 1].value();
            auto real = [&] { return fmt(dxfReal(value).value_or(0.0), 6); };
            if (name == "$INSUNITS") {
                switch (dxfInt(value)) {
                case 1: doc.units = Units::inches; break;
                case 2: doc.units = Units::feet; break;
                case 4: doc.units = Units::millimeters; break;
                case 5: doc.units = Units::centimeters; break;
                case 6: doc.units = Units::meters; break;
                default: break;  // unitless, miles and the rest leave the units alone
                }
            } else if (name == "$LTSCALE") {
                doc.setVariable("LTSCALE", real());
            } else if (name == "$TEXTSIZE") {
                doc.setVariable("TEXTSIZE", real());
            } else if (name == "$DIMSCALE") {
                doc.setVariable("DIMSCALE", real());
            } else if (name == "$PDMODE") {
                doc.setVariable("PDMODE", std::to_string(dxfInt(value)));
            } else if (name == "$PDSIZE") {
                doc.setVariable("PDSIZE", real());
            } else if (name == "$ACADVER") {
                doc.setVariable("DXFVERSION", std::string(dxfTrim(value)));
            }
        }
        i = next;
    }
}

}  // namespace zorva::DXFReader
