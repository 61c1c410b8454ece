// The DXF writer's frame: groups, numbers, names and handles, the order of
// the sections and the HEADER section, the symbol tables, and the BLOCKS,
// ENTITIES and OBJECTS sections with layouts and their viewports.
//
// Fixed handles: 0 owner of the tables, 1 BLOCK_RECORD, 2 LAYER, 3 STYLE,
// 5 LTYPE, 6 VIEW, 7 UCS, 8 VPORT, 9 APPID, A DIMSTYLE, C root dictionary,
// D ACAD_GROUP, 10 layer "0", 12 application "ACAD", 14-16 the line types
// ByBlock, ByLayer and Continuous, 1A ACAD_LAYOUT, 1C/1D *Paper_Space block
// and end, 1E/1F the paper and model block records, 20/21 *Model_Space block
// and end. Every other handle counts up from 30 (hexadecimal).

#include "engine/IO/DxfWriterState.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/NamedViews.h"
#include "engine/Model/Styles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::DXFWriter {

namespace {

std::string dxfwUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string dxfwLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A document variable read as a number; the whole text must be one.
double dxfwVariableNumber(const ZorvaDocument& doc, std::string_view name, double fallback) {
    const auto text = doc.variable(name);
    if (!text) return fallback;
    const auto value = TextValues::number(*text);
    return value && std::isfinite(*value) ? *value : fallback;
}

std::string dxfwName(std::string_view name) { return enc(safeName(name)); }

constexpr int kStandardLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                        53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

// ---- free helpers -------------------------------------------------------------

std::string num(double value) {
    if (!std::isfinite(value)) return "0.0";
    std::string text = fmt(value, 10);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string safeName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) c = '_';
    if (out.empty()) out = "_";
    return out;
}

int lineweightCode(double millimetres) {
    if (std::isnan(millimetres)) return -3;
    const double hundredths = std::round(std::clamp(millimetres, -1.0, 1000.0) * 100);
    int best = kStandardLineweights[0];
    for (int w : kStandardLineweights)
        if (std::abs(w - hundredths) < std::abs(best - hundredths)) best = w;
    return best;
}

std::int64_t trueColor(const RGBA& color) {
    auto byte = [](double x) -> std::int64_t {
        if (x >= 1) return 255;
        if (!(x > 0)) return 0;  // NaN and negatives
        return static_cast<std::int64_t>(std::round(x * 255));
    };
    return byte(color.r) * 65536 + byte(color.g) * 256 + byte(color.b);
}

std::optional<std::set<std::int64_t>> LevelFilter::resolve(const ZorvaDocument& doc) const {
    switch (mode) {
    case Mode::current: return std::set<std::int64_t>{doc.currentLevel};
    case Mode::all: return std::nullopt;
    case Mode::set: return levels;
    }
    return std::nullopt;
}

std::string write(const ZorvaDocument& doc) { return write(doc, LevelFilter::current()); }

std::string write(const ZorvaDocument& doc, const LevelFilter& levels) {
    Writer writer(doc);
    return writer.run(levels.resolve(doc));
}

std::vector<DXFXData::Group> xdataGroups(const std::map<std::string, std::string>& props) {
    return DXFXData::groups(props, [](std::string_view text) { return enc(text); });
}

// ---- groups and handles ---------------------------------------------------------

Writer::Writer(const ZorvaDocument& source) : doc(source) {}

void Writer::g(int code, std::string_view value) {
    if (code == 0 && !pendingXData.empty()) {
        const auto pending = std::move(pendingXData);
        pendingXData.clear();
        for (const auto& group : pending) g(static_cast<int>(group.code), group.value);
    }
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%3d\n", code);
    body.append(buf, static_cast<std::size_t>(n));
    body.append(value);
    body += '\n';
}

void Writer::gInt(int code, std::int64_t value) { g(code, std::to_string(value)); }

std::string Writer::hex(std::int64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    return buf;
}

std::string Writer::newHandle() { return hex(nextHandle++); }

void Writer::head(std::string_view type, const Style& style, std::string_view owner, std::string_view subclass) {
    g(0, type);
    g(5, newHandle());
    g(330, owner);
    g(100, "AcDbEntity");
    if (paperSpace) gInt(67, 1);
    g(8, dxfwName(style.layer));
    if (auto lt = linetypeName(style.linetype); lt && *lt != "ByLayer") g(6, *lt);
    switch (style.color.kind()) {
    case ColorRef::Kind::aci:
        gInt(62, std::clamp(std::get<ColorRef::Aci>(style.color.value).index, 0, 256));
        break;
    case ColorRef::Kind::rgb: {
        const auto c = std::get<ColorRef::Rgb>(style.color.value);
        gInt(62, DXFColors::nearest(RGBA(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1)));
        gInt(420, std::int64_t(c.r) * 65536 + std::int64_t(c.g) * 256 + c.b);
        break;
    }
    case ColorRef::Kind::byBlock: gInt(62, 0); break;
    case ColorRef::Kind::byLayer: break;
    }
    // A NaN weight is no weight: the layer's.
    if (style.lineweight && !std::isnan(*style.lineweight)) {
        const double w = *style.lineweight;
        gInt(370, w >= 0 ? lineweightCode(w) : w > -1.5 ? -1 : w > -2.5 ? -2 : -3);
    }
    if (entityTransparency) gInt(440, *entityTransparency);
    g(100, subclass);
    if (armedXData) {
        pendingXData = std::move(*armedXData);
        armedXData.reset();
    }
}

// ---- the whole file -----------------------------------------------------------------

void Writer::collectNames(const std::vector<std::string>& sortedBlocks, std::set<std::string>& used) {
    for (const std::string& name : sortedBlocks) {
        std::string dxfName;
        const std::string upper = dxfwUpper(name.substr(0, 2));
        if (upper == "*U" || upper == "*D")
            dxfName = "*" + safeName(std::string_view(name).substr(1));
        else if (!name.empty() && name[0] == '*')
            dxfName = "_" + safeName(std::string_view(name).substr(1));
        else
            dxfName = safeName(name);
        // "*" alone leaves an empty rest: safeName made it "_".
        while (used.count(dxfwUpper(dxfName))) dxfName += "_";
        used.insert(dxfwUpper(dxfName));
        blockNames[name] = dxfName;
    }
}

std::string Writer::run(const std::optional<std::set<std::int64_t>>& levels) {
    std::vector<std::string> sorted;
    for (const auto& [name, block] : *doc.blocks) sorted.push_back(name);
    std::sort(sorted.begin(), sorted.end());

    std::set<std::string> used{"*MODEL_SPACE", "*PAPER_SPACE"};
    collectNames(sorted, used);

    // One anonymous block per dimension, in the order the records are written.
    int counter = 1;
    auto collect = [&](const Entity& e) {
        const auto* dim = e.geometry.as<DimensionGeom>();
        if (!dim) return;
        std::string name = "*D" + std::to_string(counter);
        while (used.count(dxfwUpper(name))) name = "*D" + std::to_string(++counter);
        used.insert(dxfwUpper(name));
        dimBlocks.push_back({name, *dim, e.layer});
        ++counter;
    };
    for (const Entity& e : doc.entities) collect(e);
    for (const std::string& name : sorted)
        for (const Entity& e : doc.blocks->at(name).entities) collect(e);
    for (std::size_t k = 1; k < doc.layouts.size(); ++k)
        for (const Entity& e : doc.layouts[k].entities) collect(e);
    paperDimStart = dimBlocks.size();
    if (!doc.layouts.empty())
        for (const Entity& e : doc.layouts[0].entities) collect(e);

    blockRecordHandles["*Model_Space"] = "1F";
    blockRecordHandles["*Paper_Space"] = "1E";
    for (const std::string& name : sorted) blockRecordHandles[blockNames[name]] = newHandle();
    for (std::size_t k = 0; k < doc.layouts.size(); ++k) {
        if (k == 0) {
            layoutRecords.push_back("1E");
            continue;
        }
        const std::string handle = newHandle();
        blockRecordHandles["*Paper_Space" + std::to_string(k - 1)] = handle;
        layoutRecords.push_back(handle);
    }
    for (const DimBlock& d : dimBlocks) blockRecordHandles[d.name] = newHandle();

    g(0, "SECTION");
    g(2, "CLASSES");
    g(0, "ENDSEC");
    tables();
    blocks(sorted);
    entitiesSection(levels);
    objects();
    g(0, "EOF");

    std::string rest = std::move(body);
    body.clear();
    body.reserve(rest.size() + 2048);
    header();
    body += rest;
    return std::move(body);
}

void Writer::header() {
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1015");
    g(9, "$DWGCODEPAGE");
    g(3, "ANSI_1252");
    g(9, "$INSBASE");
    gNum(10, 0);
    gNum(20, 0);
    gNum(30, 0);
    BBox2 ext = GeometryOps::bounds(doc, false);
    if (ext.isEmpty() || !std::isfinite(ext.min.x) || !std::isfinite(ext.min.y) || !std::isfinite(ext.max.x) ||
        !std::isfinite(ext.max.y))
        ext = BBox2({0, 0}, {1000, 1000});
    g(9, "$EXTMIN");
    gNum(10, ext.min.x);
    gNum(20, ext.min.y);
    gNum(30, 0);
    g(9, "$EXTMAX");
    gNum(10, ext.max.x);
    gNum(20, ext.max.y);
    gNum(30, 0);
    g(9, "$LTSCALE");
    gNum(40, dxfwVariableNumber(doc, "LTSCALE", 1));
    g(9, "$TEXTSIZE");
    gNum(40, dxfwVariableNumber(doc, "TEXTSIZE", 2.5));
    g(9, "$DIMSCALE");
    gNum(40, dxfwVariableNumber(doc, "DIMSCALE", 1));
    g(9, "$CLAYER");
    g(8, dxfwName(doc.currentLayer));
    g(9, "$DIMSTYLE");
    g(2, dxfwName(doc.currentDimStyle));
    int insunits = 4;
    switch (doc.units) {
    case Units::millimeters: insunits = 4; break;
    case Units::centimeters: insunits = 5; break;
    case Units::meters: insunits = 6; break;
    case Units::inches: insunits = 1; break;
    case Units::feet: insunits = 2; break;
    }
    g(9, "$INSUNITS");
    gInt(70, insunits);
    g(9, "$MEASUREMENT");
    gInt(70, doc.units == Units::inches || doc.units == Units::feet ? 0 : 1);
    g(9, "$LUNITS");
    gInt(70, 2);
    g(9, "$LWDISPLAY");
    gInt(290, 1);
    g(9, "$HANDSEED");
    g(5, hex(nextHandle + 1));
    g(0, "ENDSEC");
}

// ---- tables -----------------------------------------------------------------------

std::vector<Linetype> Writer::exportLinetypes() const {
    std::vector<Linetype> out;
    for (const Linetype& lt : doc.linetypes) {
        const std::string lower = dxfwLower(lt.name);
        if (lower != "continuous" && lower != "bylayer" && lower != "byblock") out.push_back(lt);
    }
    return out;
}

std::optional<std::string> Writer::linetypeName(const std::optional<std::string>& name) const {
    if (!name) return std::nullopt;
    const std::string lower = dxfwLower(*name);
    if (lower == "bylayer") return "ByLayer";
    if (lower == "byblock") return "ByBlock";
    if (lower == "continuous") return "Continuous";
    if (auto lt = doc.linetype(*name)) return dxfwName(lt->name);
    return std::nullopt;
}

namespace {

void dxfwTableHead(Writer& w, std::string_view name, std::string_view handle, std::size_t count) {
    w.g(0, "TABLE");
    w.g(2, name);
    w.g(5, handle);
    w.g(330, "0");
    w.g(100, "AcDbSymbolTable");
    w.gInt(70, static_cast<std::int64_t>(count));
}

void dxfwRecordHead(Writer& w, std::string_view type, std::string_view handle, std::string_view table,
                    std::string_view subclass, std::string_view name) {
    w.g(0, type);
    w.g(5, handle);
    w.g(330, table);
    w.g(100, "AcDbSymbolTableRecord");
    w.g(100, subclass);
    w.g(2, name);
}

}  // namespace

void Writer::tables() {
    g(0, "SECTION");
    g(2, "TABLES");

    // VPORT: one active viewport framing everything, elements included.
    dxfwTableHead(*this, "VPORT", "8", 1);
    dxfwRecordHead(*this, "VPORT", newHandle(), "8", "AcDbViewportTableRecord", "*Active");
    const BBox2 all = GeometryOps::bounds(doc, true);
    const bool empty = all.isEmpty();
    const Vec2 centre = empty ? Vec2{0, 0} : all.center();
    gInt(70, 0);
    gNum(10, 0), gNum(20, 0);
    gNum(11, 1), gNum(21, 1);
    gNum(12, centre.x), gNum(22, centre.y);
    gNum(13, 0), gNum(23, 0);
    gNum(14, 10), gNum(24, 10);
    gNum(15, 10), gNum(25, 10);
    gNum(16, 0), gNum(26, 0), gNum(36, 1);
    gNum(17, 0), gNum(27, 0), gNum(37, 0);
    gNum(40, empty ? 1000 : std::max(1.0, std::max(all.height(), all.width() / 1.6)) * 1.1);
    gNum(41, 1.6);
    gNum(42, 50);
    gNum(43, 0), gNum(44, 0);
    gNum(50, 0), gNum(51, 0);
    gInt(71, 0);
    gInt(72, 100);
    gInt(73, 1);
    gInt(74, 3);
    gInt(75, 0), gInt(76, 0), gInt(77, 0), gInt(78, 0);
    g(0, "ENDTAB");

    // LTYPE
    const auto linetypes = exportLinetypes();
    dxfwTableHead(*this, "LTYPE", "5", linetypes.size() + 3);
    const std::pair<const char*, const char*> fixed[] = {{"14", "ByBlock"}, {"15", "ByLayer"}, {"16", "Continuous"}};
    for (const auto& [handle, name] : fixed) {
        dxfwRecordHead(*this, "LTYPE", handle, "5", "AcDbLinetypeTableRecord", name);
        gInt(70, 0);
        g(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
        gInt(72, 65);
        gInt(73, 0);
        gNum(40, 0);
    }
    for (const Linetype& lt : linetypes) {
        dxfwRecordHead(*this, "LTYPE", newHandle(), "5", "AcDbLinetypeTableRecord", dxfwName(lt.name));
        gInt(70, 0);
        g(3, enc(lt.description));
        gInt(72, 65);
        gInt(73, static_cast<std::int64_t>(lt.pattern.size()));
        double total = 0;
        for (double e : lt.pattern) total += std::abs(e);
        gNum(40, total);
        for (double e : lt.pattern) {
            gNum(49, e);
            gInt(74, 0);
        }
    }
    g(0, "ENDTAB");

    // LAYER
    std::vector<Layer> layers(doc.layers.begin(), doc.layers.end());
    if (std::none_of(layers.begin(), layers.end(), [](const Layer& l) { return l.name == "0"; })) {
        Layer zero;
        zero.name = "0";
        zero.color = RGBA(1, 1, 1, 1);
        zero.linetype = "Continuous";
        zero.lineweight = 0.25;
        zero.visible = true;
        zero.plot = true;
        layers.insert(layers.begin(), zero);
    }
    dxfwTableHead(*this, "LAYER", "2", layers.size());
    for (const Layer& layer : layers) {
        dxfwRecordHead(*this, "LAYER", layer.name == "0" ? "10" : newHandle(), "2", "AcDbLayerTableRecord",
                       dxfwName(layer.name));
        gInt(70, (layer.frozen ? 1 : 0) + (layer.locked ? 4 : 0));
        const int index = DXFColors::nearest(layer.color);
        gInt(62, layer.visible ? index : -index);
        const RGBA palette = DXFColors::rgba(index);
        auto differs = [](double a, double b) { return !(std::abs(a - b) <= 1.0 / 255); };
        if (differs(palette.r, layer.color.r) || differs(palette.g, layer.color.g) ||
            differs(palette.b, layer.color.b))
            gInt(420, trueColor(layer.color));
        g(6, linetypeName(layer.linetype).value_or("Continuous"));
        if (!layer.plot) gInt(290, 0);
        gInt(370, lineweightCode(layer.lineweight));
        const double t = layer.transparency;
        if (t > 1e-9) {
            g(1001, "AcCmTransparency");
            gInt(1071, DXFColors::transparencyCode(t > 1 ? t : t * 100));
        }
    }
    g(0, "ENDTAB");

    // STYLE
    std::vector<TextStyle> styles(doc.textStyles.begin(), doc.textStyles.end());
    if (std::none_of(styles.begin(), styles.end(), [](const TextStyle& s) { return dxfwLower(s.name) == "standard"; })) {
        TextStyle standard;
        standard.name = "Standard";
        standard.font = "Helvetica";
        standard.widthFactor = 1;
        styles.insert(styles.begin(), standard);
    }
    dxfwTableHead(*this, "STYLE", "3", styles.size());
    for (const TextStyle& style : styles) {
        dxfwRecordHead(*this, "STYLE", newHandle(), "3", "AcDbTextStyleTableRecord", dxfwName(style.name));
        gInt(70, 0);
        gNum(40, style.height);
        gNum(41, style.widthFactor == 0 ? 1.0 : style.widthFactor);
        gNum(50, style.oblique * 180 / std::numbers::pi);
        gInt(71, 0);
        gNum(42, 2.5);
        std::optional<std::string> original = doc.variable("DXFFONT:" + style.name);
        if (original && TextCase::lower(DXFFonts::family(*original)) != TextCase::lower(style.font))
            original.reset();
        const std::string file = DXFFonts::file(style.font, original);
        g(3, enc(file));
        g(4, "");
        const std::string lowerFile = dxfwLower(file);
        if (lowerFile.ends_with(".ttf") || lowerFile.ends_with(".otf")) {
            std::string family = style.font.empty() ? "Arial" : style.font;
            std::int64_t flags = 34;
            if (dxfwLower(style.font).ends_with(" bold")) {  // never empty: the font ends with it
                family.resize(family.size() - 5);
                flags = 33554466;
            }
            if (dxfwLower(style.font).ends_with(" italic") && family.size() >= 7) {
                family.resize(family.size() - 7);
                flags += 0x1000000;
            }
            if (dxfwLower(style.font) == "helvetica") family = "Arial";
            g(1001, "ACAD");
            g(1000, enc(family));
            gInt(1071, flags);
        }
    }
    g(0, "ENDTAB");

    dxfwTableHead(*this, "VIEW", "6", 0);
    g(0, "ENDTAB");
    dxfwTableHead(*this, "UCS", "7", 0);
    g(0, "ENDTAB");

    // APPID
    std::vector<std::string> apps;
    for (const std::string& name : DXFXData::appNames(doc))
        if (dxfwUpper(name) != "ACAD") apps.push_back(name);
    if (std::any_of(doc.layers.begin(), doc.layers.end(), [](const Layer& l) { return l.transparency > 1e-9; }))
        apps.push_back("AcCmTransparency");
    if (!doc.dimStyles.empty() && std::find(apps.begin(), apps.end(), DXFXData::app) == apps.end())
        apps.emplace_back(DXFXData::app);
    dxfwTableHead(*this, "APPID", "9", apps.size() + 1);
    dxfwRecordHead(*this, "APPID", "12", "9", "AcDbRegAppTableRecord", "ACAD");
    gInt(70, 0);
    for (const std::string& name : apps) {
        dxfwRecordHead(*this, "APPID", newHandle(), "9", "AcDbRegAppTableRecord", enc(name));
        gInt(70, 0);
    }
    g(0, "ENDTAB");

    // DIMSTYLE
    dxfwTableHead(*this, "DIMSTYLE", "A", doc.dimStyles.size());
    g(100, "AcDbDimStyleTable");
    gInt(71, 0);
    for (const DimStyle& ds : doc.dimStyles) {
        g(0, "DIMSTYLE");
        g(105, newHandle());
        g(330, "A");
        g(100, "AcDbSymbolTableRecord");
        g(100, "AcDbDimStyleTableRecord");
        g(2, dxfwName(ds.name));
        gInt(70, 0);
        if (!ds.prefix.empty() || !ds.suffix.empty()) g(3, enc(ds.prefix + "<>" + ds.suffix));
        gNum(40, ds.scale);
        gNum(41, ds.arrowSize);
        gNum(42, ds.extensionOffset);
        gNum(44, ds.extensionExtend);
        if (ds.arrow == ArrowKind::tick || ds.arrow == ArrowKind::architecturalTick) gNum(142, ds.arrowSize);
        gNum(144, ds.linearScale);
        gNum(140, ds.textHeight);
        gNum(147, ds.textGap);
        gInt(77, 1);
        gInt(271, ds.decimals);
        gInt(272, ds.decimals);
        g(1001, DXFXData::app);
        g(1000, "arrow=" + std::string(enumName(ds.arrow)));
    }
    g(0, "ENDTAB");

    // BLOCK_RECORD, by handle in numeric order.
    std::vector<std::pair<std::string, std::string>> records;  // handle, name
    for (const auto& [name, handle] : blockRecordHandles)
        if (name != "*Model_Space" && name != "*Paper_Space") records.push_back({handle, name});
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
        return a.first < b.first;
    });
    dxfwTableHead(*this, "BLOCK_RECORD", "1", records.size() + 2);
    dxfwRecordHead(*this, "BLOCK_RECORD", "1F", "1", "AcDbBlockTableRecord", "*Model_Space");
    dxfwRecordHead(*this, "BLOCK_RECORD", "1E", "1", "AcDbBlockTableRecord", "*Paper_Space");
    for (const auto& [handle, name] : records)
        dxfwRecordHead(*this, "BLOCK_RECORD", handle, "1", "AcDbBlockTableRecord", enc(name));
    g(0, "ENDTAB");
    g(0, "ENDSEC");
}

// ---- blocks, entities, layouts, objects -------------------------------------------

namespace {

void dxfwBlockHead(Writer& w, std::string_view handle, std::string_view record, bool paper, std::string_view name,
                   int flags, Vec2 base) {
    w.g(0, "BLOCK");
    w.g(5, handle);
    w.g(330, record);
    w.g(100, "AcDbEntity");
    if (paper) w.gInt(67, 1);
    w.g(8, "0");
    w.g(100, "AcDbBlockBegin");
    w.g(2, enc(name));
    w.gInt(70, flags);
    w.gNum(10, base.x);
    w.gNum(20, base.y);
    w.gNum(30, 0);
    w.g(3, enc(name));
}

}  // namespace

void Writer::blockEnd(std::string_view owner, bool paper, const std::optional<std::string>& handle) {
    g(0, "ENDBLK");
    g(5, handle ? *handle : newHandle());
    g(330, owner);
    g(100, "AcDbEntity");
    if (paper) gInt(67, 1);
    g(8, "0");
    g(100, "AcDbBlockEnd");
}

void Writer::blocks(const std::vector<std::string>& names) {
    g(0, "SECTION");
    g(2, "BLOCKS");
    dxfwBlockHead(*this, "20", "1F", false, "*Model_Space", 0, {0, 0});
    blockEnd("1F", false, "21");
    dxfwBlockHead(*this, "1C", "1E", true, "*Paper_Space", 0, {0, 0});
    blockEnd("1E", true, "1D");

    dimCursor = static_cast<std::size_t>(std::count_if(doc.entities.begin(), doc.entities.end(), [](const Entity& e) {
        return e.geometry.kind() == Geometry::Kind::dimension;
    }));
    for (const std::string& name : names) {
        const Block& block = doc.blocks->at(name);
        const std::string& dxfName = blockNames.at(name);
        const std::string record = blockRecordHandles.at(dxfName);
        dxfwBlockHead(*this, newHandle(), record, false, dxfName, dxfName.starts_with("*") ? 1 : 0, block.basePoint);
        for (const Entity& e : block.entities) entity(e, record);
        blockEnd(record, false);
    }
    for (std::size_t k = 1; k < doc.layouts.size(); ++k) {
        const std::string& record = layoutRecords[k];
        dxfwBlockHead(*this, newHandle(), record, true, "*Paper_Space" + std::to_string(k - 1), 0, {0, 0});
        layoutContent(doc.layouts[k], record);
        blockEnd(record, true);
    }
    for (const DimBlock& d : dimBlocks) {
        const std::string record = blockRecordHandles.at(d.name);
        dxfwBlockHead(*this, newHandle(), record, false, d.name, 1, {0, 0});
        dimensionPrimitives(d.dim, d.layer, record);
        blockEnd(record, false);
    }
    dimCursor = 0;
    g(0, "ENDSEC");
}

void Writer::entitiesSection(const std::optional<std::set<std::int64_t>>& levels) {
    g(0, "SECTION");
    g(2, "ENTITIES");
    for (const Entity& e : doc.entities) entity(e, "1F");
    for (const BIMElement& e : doc.elements)
        if (!levels || levels->count(e.level)) element(e);
    if (!doc.layouts.empty()) {
        dimCursor = paperDimStart;
        layoutContent(doc.layouts[0], "1E");
    }
    g(0, "ENDSEC");
}

void Writer::layoutContent(const Layout& layout, std::string_view owner) {
    paperSpace = true;
    Viewport overall;
    overall.size = {layout.paper.width, layout.paper.height};
    overall.viewCenter = {layout.paper.width / 2, layout.paper.height / 2};
    overall.scale = 1;
    viewport(overall, 1, owner);
    int id = 2;
    for (const Viewport& vp : layout.viewports) viewport(vp, id++, owner);
    for (const Entity& e : layout.entities) entity(e, owner);
    paperSpace = false;
}

void Writer::viewport(const Viewport& vp, int id, std::string_view owner) {
    if (id > 1) {
        std::map<std::string, std::string> map{{"vpView", std::string(enumName(vp.view))}};
        if (vp.level) map["vpLevel"] = std::to_string(*vp.level);
        if (!vp.title.empty()) map["vpTitle"] = vp.title;
        auto groups = xdataGroups(map);
        if (!groups.empty()) armedXData = std::move(groups);
    }
    g(0, "VIEWPORT");
    g(5, newHandle());
    g(330, owner);
    g(100, "AcDbEntity");
    if (paperSpace) gInt(67, 1);
    g(8, "0");
    if (entityTransparency) gInt(440, *entityTransparency);
    g(100, "AcDbViewport");
    if (armedXData) {
        pendingXData = std::move(*armedXData);
        armedXData.reset();
    }
    auto side = [](double v) {
        const double a = std::abs(v);
        return a > 1e-6 ? a : 1e-6;  // NaN falls to the floor too
    };
    const double w = side(vp.size.x);
    const double h = side(vp.size.y);
    gNum(10, vp.origin.x + w / 2), gNum(20, vp.origin.y + h / 2), gNum(30, 0);
    gNum(40, w), gNum(41, h);
    gInt(68, id == 1 ? 1 : 2);
    gInt(69, id);
    gNum(12, vp.viewCenter.x), gNum(22, vp.viewCenter.y);
    gNum(13, 0), gNum(23, 0);
    gNum(14, 10), gNum(24, 10), gNum(15, 10), gNum(25, 10);
    gNum(16, 0), gNum(26, 0), gNum(36, 1);
    gNum(17, 0), gNum(27, 0), gNum(37, 0);
    gNum(42, 50);
    gNum(43, 0), gNum(44, 0);
    gNum(45, h * vp.scale);
    gNum(50, 0), gNum(51, 0);
    gInt(72, 1000);
    gInt(90, 32864);
    g(1, "");
    gInt(281, 0);
    gInt(71, 1);
    gInt(74, 0);
    gNum(110, 0), gNum(120, 0), gNum(130, 0);
    gNum(111, 1), gNum(121, 0), gNum(131, 0);
    gNum(112, 0), gNum(122, 1), gNum(132, 0);
    gInt(79, 0);
    gNum(146, 0);
}

void Writer::objects() {
    g(0, "SECTION");
    g(2, "OBJECTS");
    const std::string modelHandle = newHandle();
    std::vector<std::string> handles;
    for (std::size_t k = 0; k < doc.layouts.size(); ++k) handles.push_back(newHandle());

    std::set<std::string> used{"MODEL"};
    std::vector<std::string> names;
    for (const Layout& layout : doc.layouts) {
        std::string name = safeName(layout.name.empty() ? "Layout" : layout.name);
        while (used.count(dxfwUpper(name))) name += "_";
        used.insert(dxfwUpper(name));
        names.push_back(name);
    }

    g(0, "DICTIONARY");
    g(5, "C");
    g(330, "0");
    g(100, "AcDbDictionary");
    gInt(281, 1);
    g(3, "ACAD_GROUP");
    g(350, "D");
    g(3, "ACAD_LAYOUT");
    g(350, "1A");

    g(0, "DICTIONARY");
    g(5, "D");
    g(330, "C");
    g(100, "AcDbDictionary");
    gInt(281, 1);

    g(0, "DICTIONARY");
    g(5, "1A");
    g(330, "C");
    g(100, "AcDbDictionary");
    gInt(281, 1);
    g(3, "Model");
    g(350, modelHandle);
    for (std::size_t k = 0; k < names.size(); ++k) {
        g(3, enc(names[k]));
        g(350, handles[k]);
    }

    PaperSize a3;
    a3.name = "A3";
    a3.width = 420;
    a3.height = 297;
    layoutObject("Model", modelHandle, "1A", 0, "1F", a3, nullptr);
    for (std::size_t k = 0; k < doc.layouts.size(); ++k)
        layoutObject(names[k], handles[k], "1A", static_cast<int>(k + 1), layoutRecords[k], doc.layouts[k].paper,
                     &doc.layouts[k].titleBlock);
    g(0, "ENDSEC");
}

void Writer::layoutObject(const std::string& name, const std::string& handle, std::string_view dict, int tab,
                          std::string_view record, const PaperSize& paper,
                          const std::map<std::string, std::string>* titleBlock) {
    const double W = paper.width, H = paper.height;
    g(0, "LAYOUT");
    g(5, handle);
    g(102, "{ACAD_REACTORS");
    g(330, dict);
    g(102, "}");
    g(330, dict);
    g(100, "AcDbPlotSettings");
    g(1, "");
    g(2, "none_device");
    g(4, enc(paper.name));
    g(6, "");
    gNum(40, 0), gNum(41, 0), gNum(42, 0), gNum(43, 0);
    gNum(44, W), gNum(45, H);
    gNum(46, 0), gNum(47, 0), gNum(48, 0), gNum(49, 0);
    gNum(140, 0), gNum(141, 0);
    gNum(142, 1), gNum(143, 1);
    gInt(70, 688);
    gInt(72, 1);
    gInt(73, 0);
    gInt(74, 5);
    g(7, "");
    gInt(75, 16);
    gNum(147, 1);
    gNum(148, 0), gNum(149, 0);
    g(100, "AcDbLayout");
    g(1, enc(name));
    gInt(70, 1);
    gInt(71, tab);
    gNum(10, 0), gNum(20, 0);
    gNum(11, W), gNum(21, H);
    gNum(12, 0), gNum(22, 0), gNum(32, 0);
    gNum(14, 0), gNum(24, 0), gNum(34, 0);
    gNum(15, W), gNum(25, H), gNum(35, 0);
    gNum(146, 0);
    gNum(13, 0), gNum(23, 0), gNum(33, 0);
    gNum(16, 1), gNum(26, 0), gNum(36, 0);
    gNum(17, 0), gNum(27, 1), gNum(37, 0);
    gInt(76, 0);
    g(330, record);
    if (titleBlock) {
        std::map<std::string, std::string> map{{"zorvaLayout", "1"}};
        for (const auto& [key, value] : *titleBlock) map["tb:" + key] = value;
        for (const auto& group : xdataGroups(map)) g(static_cast<int>(group.code), group.value);
    }
}

// ---- the export row ------------------------------------------------------------------

void registerExport() {
    DocumentIO::registerWriter("dxf", [](const ZorvaDocument& doc, const std::filesystem::path& file,
                                         const std::string&, std::optional<std::int64_t> level) {
        // A caller that names no level means the whole model.
        const auto filter = level ? LevelFilter::only({*level}) : LevelFilter::all();
        AtomicWrite::writeFile(file, write(doc, filter));
    });
    // The release words of the export dispatch ("dxf12", "r12", "dxf2004"...):
    // the whole model, as the dispatch has no level to give.
    for (const char* word : {"dxf12", "r12", "dxf2004", "dxf2007", "dxf2010", "dxf2013", "dxf2018"})
        FileImport::registerExporter(word, [](const ZorvaDocument& doc, const std::filesystem::path& target,
                                              const std::string& chosen) {
            const auto version = parseVersion(chosen).value_or(DXFVersion::r2018);
            AtomicWrite::writeFile(target, write(doc, version, LevelFilter::all()));
        });
}

}  // namespace zorva::DXFWriter
