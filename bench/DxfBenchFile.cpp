#include "bench/DxfBenchFile.h"

#include <cstdio>
#include <string_view>

namespace zorva::DxfBenchFile {

namespace {

constexpr int kLayers = 20;
constexpr int kBlocks = 6;

// A small generator of our own: std::mt19937 is specified, its distributions
// are not, and the file must be the same everywhere.
class BenchRandom {
public:
    explicit BenchRandom(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // A coordinate on a grid of 0.0001 units.
    double real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() % 10'000'000) / 1e7; }

private:
    std::uint64_t state_;
};

class DxfOut {
public:
    std::string text;
    int handle = 0x100;

    void pair(int code, std::string_view value) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%3d", code);
        text += buf;
        text += '\n';
        text += value;
        text += '\n';
    }
    void pair(int code, int value) { pair(code, std::to_string(value)); }
    void real(int code, double value) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.3f", value);  // millimetres to a micrometre
        pair(code, buf);
    }
    std::string nextHandle() {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%X", handle++);
        return buf;
    }
    // The head of an entity: type, handle, owner, layer.
    void entity(std::string_view type, const std::string& owner, const std::string& layer, std::string_view subclass) {
        pair(0, type);
        pair(5, nextHandle());
        pair(330, owner);
        pair(100, "AcDbEntity");
        pair(8, layer);
        pair(100, subclass);
    }
    void tableHead(std::string_view name, int count) {
        pair(0, "TABLE");
        pair(2, name);
        pair(5, nextHandle());
        pair(330, "0");
        pair(100, "AcDbSymbolTable");
        pair(70, count);
    }
    void record(std::string_view type, std::string_view subclass, std::string_view name) {
        pair(0, type);
        pair(5, nextHandle());
        pair(330, "0");
        pair(100, "AcDbSymbolTableRecord");
        pair(100, subclass);
        pair(2, name);
        pair(70, 0);
    }
};

std::string layerName(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "A-LAYER-%02d", i);
    return buf;
}

std::string blockName(int i) { return "BLOCK-" + std::to_string(i); }

}  // namespace

std::string write(int entityCount, std::uint32_t seed) {
    BenchRandom rnd(seed);
    DxfOut out;
    out.text.reserve(static_cast<std::size_t>(entityCount) * 200 + 20000);

    out.pair(0, "SECTION");
    out.pair(2, "HEADER");
    out.pair(9, "$ACADVER");
    out.pair(1, "AC1032");
    out.pair(9, "$INSUNITS");
    out.pair(70, 4);
    out.pair(9, "$LTSCALE");
    out.real(40, 1);
    out.pair(9, "$HANDSEED");
    out.pair(5, "FFFFFFF");
    out.pair(0, "ENDSEC");

    // Block record handles first: entities and blocks point at their owners.
    const std::string modelRecord = out.nextHandle(), paperRecord = out.nextHandle();
    std::string blockRecords[kBlocks];
    for (auto& h : blockRecords) h = out.nextHandle();

    out.pair(0, "SECTION");
    out.pair(2, "TABLES");
    out.tableHead("LTYPE", 3);
    for (std::string_view name : {"ByBlock", "ByLayer", "Continuous"}) {
        out.record("LTYPE", "AcDbLinetypeTableRecord", name);
        out.pair(3, "");
        out.pair(72, 65);
        out.pair(73, 0);
        out.real(40, 0);
    }
    out.pair(0, "ENDTAB");
    out.tableHead("LAYER", kLayers + 1);
    for (int i = -1; i < kLayers; ++i) {
        out.record("LAYER", "AcDbLayerTableRecord", i < 0 ? "0" : layerName(i));
        out.pair(62, i < 0 ? 7 : 1 + i % 9);
        out.pair(6, "Continuous");
        out.pair(370, i < 0 ? -3 : 25 + 5 * (i % 4));
        out.pair(390, "F");
    }
    out.pair(0, "ENDTAB");
    out.tableHead("STYLE", 1);
    out.record("STYLE", "AcDbTextStyleTableRecord", "Standard");
    out.real(40, 0);
    out.real(41, 1);
    out.real(50, 0);
    out.pair(71, 0);
    out.real(42, 2.5);
    out.pair(3, "txt");
    out.pair(4, "");
    out.pair(0, "ENDTAB");
    out.tableHead("APPID", 1);
    out.record("APPID", "AcDbRegAppTableRecord", "ACAD");
    out.pair(0, "ENDTAB");
    out.tableHead("BLOCK_RECORD", kBlocks + 2);
    auto blockRecord = [&](const std::string& handle, const std::string& name) {
        out.pair(0, "BLOCK_RECORD");
        out.pair(5, handle);
        out.pair(330, "0");
        out.pair(100, "AcDbSymbolTableRecord");
        out.pair(100, "AcDbBlockTableRecord");
        out.pair(2, name);
        out.pair(340, "0");
        out.pair(70, 0);
        out.pair(280, 1);
        out.pair(281, 0);
    };
    blockRecord(modelRecord, "*Model_Space");
    blockRecord(paperRecord, "*Paper_Space");
    for (int b = 0; b < kBlocks; ++b) blockRecord(blockRecords[b], blockName(b));
    out.pair(0, "ENDTAB");
    out.pair(0, "ENDSEC");

    out.pair(0, "SECTION");
    out.pair(2, "BLOCKS");
    auto block = [&](const std::string& owner, const std::string& name, auto&& body) {
        out.pair(0, "BLOCK");
        out.pair(5, out.nextHandle());
        out.pair(330, owner);
        out.pair(100, "AcDbEntity");
        out.pair(8, "0");
        out.pair(100, "AcDbBlockBegin");
        out.pair(2, name);
        out.pair(70, 0);
        out.real(10, 0);
        out.real(20, 0);
        out.real(30, 0);
        out.pair(3, name);
        out.pair(1, "");
        body();
        out.pair(0, "ENDBLK");
        out.pair(5, out.nextHandle());
        out.pair(330, owner);
        out.pair(100, "AcDbEntity");
        out.pair(8, "0");
        out.pair(100, "AcDbBlockEnd");
    };
    block(modelRecord, "*Model_Space", [] {});
    block(paperRecord, "*Paper_Space", [] {});
    for (int b = 0; b < kBlocks; ++b)
        block(blockRecords[b], blockName(b), [&] {
            for (int k = 0; k < 3 + b % 3; ++k) {
                out.entity("LINE", blockRecords[b], "0", "AcDbLine");
                out.real(10, k * 100.0);
                out.real(20, 0);
                out.real(30, 0);
                out.real(11, k * 100.0 + 50);
                out.real(21, 80.0 + b * 10);
                out.real(31, 0);
            }
            out.entity("CIRCLE", blockRecords[b], "0", "AcDbCircle");
            out.real(10, 50);
            out.real(20, 50);
            out.real(30, 0);
            out.real(40, 25.0 + b);
        });
    out.pair(0, "ENDSEC");

    out.pair(0, "SECTION");
    out.pair(2, "ENTITIES");
    for (int i = 0; i < entityCount; ++i) {
        const std::string layer = layerName(rnd.below(kLayers));
        const double x = rnd.real(0, 100000), y = rnd.real(0, 100000);
        const int kind = i % 20;  // 10 lines, 3 polylines, 2 circles, 2 arcs, 2 texts, 1 insert
        if (kind < 10) {
            out.entity("LINE", modelRecord, layer, "AcDbLine");
            out.real(10, x);
            out.real(20, y);
            out.real(30, 0);
            out.real(11, x + rnd.real(-5000, 5000));
            out.real(21, y + rnd.real(-5000, 5000));
            out.real(31, 0);
        } else if (kind < 13) {
            out.entity("LWPOLYLINE", modelRecord, layer, "AcDbPolyline");
            const int n = 4 + rnd.below(17);
            out.pair(90, n);
            out.pair(70, rnd.below(2));
            out.real(43, 0);
            for (int k = 0; k < n; ++k) {
                out.real(10, x + k * 250.0 + rnd.real(0, 100));
                out.real(20, y + rnd.real(-500, 500));
            }
        } else if (kind < 15) {
            out.entity("CIRCLE", modelRecord, layer, "AcDbCircle");
            out.real(10, x);
            out.real(20, y);
            out.real(30, 0);
            out.real(40, rnd.real(10, 2000));
        } else if (kind < 17) {
            out.entity("ARC", modelRecord, layer, "AcDbCircle");
            out.real(10, x);
            out.real(20, y);
            out.real(30, 0);
            out.real(40, rnd.real(10, 2000));
            out.pair(100, "AcDbArc");
            out.real(50, rnd.real(0, 360));
            out.real(51, rnd.real(0, 360));
        } else if (kind < 19) {
            out.entity("TEXT", modelRecord, layer, "AcDbText");
            out.real(10, x);
            out.real(20, y);
            out.real(30, 0);
            out.real(40, 250);
            out.pair(1, "Room " + std::to_string(i));
            out.pair(100, "AcDbText");
        } else {
            out.entity("INSERT", modelRecord, layer, "AcDbBlockReference");
            out.pair(2, blockName(rnd.below(kBlocks)));
            out.real(10, x);
            out.real(20, y);
            out.real(30, 0);
            out.real(50, rnd.below(4) * 90.0);
        }
    }
    out.pair(0, "ENDSEC");

    out.pair(0, "SECTION");
    out.pair(2, "OBJECTS");
    const std::string root = out.nextHandle(), layouts = out.nextHandle();
    const std::string modelLayout = out.nextHandle(), paperLayout = out.nextHandle();
    out.pair(0, "DICTIONARY");
    out.pair(5, root);
    out.pair(330, "0");
    out.pair(100, "AcDbDictionary");
    out.pair(281, 1);
    out.pair(3, "ACAD_LAYOUT");
    out.pair(350, layouts);
    out.pair(0, "DICTIONARY");
    out.pair(5, layouts);
    out.pair(330, root);
    out.pair(100, "AcDbDictionary");
    out.pair(281, 1);
    out.pair(3, "Layout1");
    out.pair(350, paperLayout);
    out.pair(3, "Model");
    out.pair(350, modelLayout);
    auto layout = [&](const std::string& handle, const std::string& name, int tab, const std::string& record) {
        out.pair(0, "LAYOUT");
        out.pair(5, handle);
        out.pair(330, layouts);
        out.pair(100, "AcDbPlotSettings");
        out.pair(1, "");
        out.pair(4, "A3");
        out.real(44, 420);
        out.real(45, 297);
        out.pair(100, "AcDbLayout");
        out.pair(1, name);
        out.pair(70, 1);
        out.pair(71, tab);
        out.pair(330, record);
    };
    layout(modelLayout, "Model", 0, modelRecord);
    layout(paperLayout, "Layout1", 1, paperRecord);
    out.pair(0, "ENDSEC");
    out.pair(0, "EOF");
    return std::move(out.text);
}

}  // namespace zorva::DxfBenchFile
