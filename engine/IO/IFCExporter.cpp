#include "engine/IO/IFCExporter.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/IFCBuilder.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <cmath>

namespace zorva {

// ---- options --------------------------------------------------------------------

std::string_view IFCExportOptions::rawValue(Schema schema) {
    switch (schema) {
        case Schema::ifc2x3: return "IFC2X3";
        case Schema::ifc4: return "IFC4";
        case Schema::ifc4x3: return "IFC4X3_ADD2";
    }
    return "IFC4";
}

std::string_view IFCExportOptions::rawValue(ModelView view) {
    switch (view) {
        case ModelView::referenceView: return "ReferenceView_V1.2";
        case ModelView::designTransferView: return "DesignTransferView_V1.0";
        case ModelView::coordinationView: return "CoordinationView_V2.0";
    }
    return "ReferenceView_V1.2";
}

std::string_view IFCExportOptions::shortName(ModelView view) {
    switch (view) {
        case ModelView::referenceView: return "ReferenceView";
        case ModelView::designTransferView: return "DesignTransferView";
        case ModelView::coordinationView: return "CoordinationView";
    }
    return "ReferenceView";
}

std::optional<IFCExportOptions::Schema> IFCExportOptions::schemaFromRaw(std::string_view raw) {
    for (Schema s : {Schema::ifc2x3, Schema::ifc4, Schema::ifc4x3})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::optional<IFCExportOptions::ModelView> IFCExportOptions::viewFromRaw(std::string_view raw) {
    for (ModelView v : {ModelView::referenceView, ModelView::designTransferView, ModelView::coordinationView})
        if (rawValue(v) == raw) return v;
    return std::nullopt;
}

std::optional<IFCExportOptions::Schema> IFCExportOptions::parseSchema(std::string_view text) {
    std::string key;
    for (char c : TextCase::upper(text))
        if (c != '.' && c != '_') key += c;
    for (std::string_view w : {"IFC4", "IFC4ADD2", "4"})
        if (key == w) return Schema::ifc4;
    for (std::string_view w : {"IFC4X3", "IFC43", "IFC4X3ADD2", "43", "4X3"})
        if (key == w) return Schema::ifc4x3;
    for (std::string_view w : {"IFC2X3", "IFC2X3TC1", "2X3", "IFC23", "23"})
        if (key == w) return Schema::ifc2x3;
    return std::nullopt;
}

std::optional<IFCExportOptions::ModelView> IFCExportOptions::parseView(std::string_view text) {
    const std::string up = TextCase::upper(text);
    auto starts = [&](std::string_view p) { return up.compare(0, p.size(), p) == 0; };
    if (starts("REF")) return ModelView::referenceView;
    if (starts("DES") || starts("DTV")) return ModelView::designTransferView;
    if (starts("COORD") || starts("CV")) return ModelView::coordinationView;
    return std::nullopt;
}

namespace {

bool ifcSettingOff(const std::optional<std::string>& value) {
    if (!value) return false;
    const std::string low = TextCase::lower(*value);
    return low == "0" || low == "no" || low == "off" || low == "false";
}

}  // namespace

IFCExportOptions IFCExportOptions::from(const ZorvaDocument& doc) {
    IFCExportOptions o;
    if (auto s = doc.variable("IFCSCHEMA")) o.schema = parseSchema(*s).value_or(Schema::ifc4);
    if (auto v = doc.variable("IFCMVD")) o.modelView = parseView(*v).value_or(ModelView::referenceView);
    o.quantities = !ifcSettingOff(doc.variable("IFCQUANTITIES"));
    o.georeference = !ifcSettingOff(doc.variable("IFCGEOREF"));
    return o;
}

IFCExportOptions::ModelView IFCExportOptions::effectiveView() const {
    if (schema == Schema::ifc2x3) return ModelView::coordinationView;
    return modelView == ModelView::coordinationView ? ModelView::referenceView : modelView;
}

bool IFCExportOptions::tessellated() const {
    return schema != Schema::ifc2x3 && modelView != ModelView::designTransferView;
}

// ---- GlobalIds and STEP values -----------------------------------------------

namespace IFCExporter {

const std::array<char, 64>& guidChars() {
    static const std::array<char, 64> chars = [] {
        constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
        std::array<char, 64> a{};
        for (std::size_t i = 0; i < 64; ++i) a[i] = digits[i];
        return a;
    }();
    return chars;
}

namespace {

// FNV-1a over the bytes from a seeded basis, then the MurmurHash3 finaliser.
std::uint64_t ifcGuidHash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = seed ^ 0xcbf29ce484222325ULL;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

void ifcGuidDigits(std::string& out, std::uint32_t v, int n) {
    const auto& chars = guidChars();
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(n), '0');
    for (int i = n - 1; i >= 0; --i) {
        out[at + static_cast<std::size_t>(i)] = chars[v % 64];
        v /= 64;
    }
}

}  // namespace

std::string compress(const std::array<std::uint8_t, 16>& b) {
    std::string out;
    out.reserve(22);
    ifcGuidDigits(out, b[0], 2);
    for (std::size_t i = 1; i < 16; i += 3)
        ifcGuidDigits(out, (std::uint32_t(b[i]) << 16) | (std::uint32_t(b[i + 1]) << 8) | b[i + 2], 4);
    return out;
}

std::string guid(std::string_view key) {
    const std::uint64_t a = ifcGuidHash(key, 0x9e3779b97f4a7c15ULL);
    const std::uint64_t b = ifcGuidHash(key, 0xd1b54a32d192ed03ULL);
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>(((a >> 8) & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>(((b >> 56) & 0x3F) | 0x80);
    return compress(bytes);
}

bool isValidGuid(std::string_view text) {
    if (text.size() != 22 || text[0] < '0' || text[0] > '3') return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                        c == '$';
        if (!ok) return false;
    }
    return true;
}

std::string str(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char32_t c : Utf8::codePoints(text)) {
        if (c == U'\\') {
            out += "\\\\";
        } else if (c == U'\'') {
            out += "''";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += ' ';
        } else {
            const int digits = c <= 0xFFFF ? 4 : 8;
            out += digits == 4 ? "\\X2\\" : "\\X4\\";
            for (int i = digits - 1; i >= 0; --i) out += hex[(c >> (4 * i)) & 0xF];
            out += "\\X0\\";
        }
    }
    out += '\'';
    return out;
}

std::string real(double value) {
    if (!std::isfinite(value)) return "0.";
    std::string t = fmt(value, 6);
    if (t == "-0") t = "0";
    if (t.find('.') == std::string::npos) t += '.';
    return t;
}

// ---- the entry -------------------------------------------------------------------

std::string exportIFC(const ZorvaDocument& doc, const std::vector<MeshGroup>& meshes) {
    return exportIFC(doc, meshes, IFCExportOptions::from(doc));
}

std::string exportIFC(const ZorvaDocument& doc, const std::vector<MeshGroup>& meshes,
                      const IFCExportOptions& options) {
    const ModelFilter filter =
        ModelFilter::named(doc.variable(ModelSets::exportFilterVariable)).value_or(ModelFilter::primaryModel);
    IFCBuilder builder(ModelSets::filtered(doc, filter), meshes);
    builder.options = options;
    return builder.build();
}

void install() {
    DocumentIO::registerWriter("ifc", [](const ZorvaDocument& doc, const std::filesystem::path& file,
                                         const std::string&, std::optional<std::int64_t>) {
        AtomicWrite::writeFile(file, exportIFC(doc, MeshBuilder::build(doc)));
    });
}

}  // namespace IFCExporter
}  // namespace zorva
