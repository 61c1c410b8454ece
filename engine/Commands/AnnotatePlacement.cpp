// The annotation placement helpers shared by the text, dimension and leader
// commands.

#include "engine/Commands/AnnotatePlacement.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionMeasure.h"

namespace zorva::AnnotateCommands {

namespace {

// The code point as UTF-8; the "%%nnn" codes reach at most U+03E7.
void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool holdsFieldCodes(const std::string& text) {
    return text.find("%<") != std::string::npos && text.find(">%") != std::string::npos;
}

}  // namespace

std::string annotationLayer(Editor& editor, std::string_view variable) {
    const std::optional<std::string> name = editor.doc().variable(variable);
    if (!name || name->empty() || *name == ".") return editor.doc().currentLayer;
    // Only a missing layer is a change; the stored spelling is used as typed.
    if (!editor.doc().layerIndex(*name)) editor.editDoc([&name](ZorvaDocument& doc) { doc.ensureLayer(*name); });
    return *name;
}

double measuredValue(const DimensionGeom& dimension) {
    double value = DimensionRenderer::measurement(dimension);
    if (dimension.kind == DimKind::angular) value = deg(value);
    // The renderer measures only what its definition points allow; the
    // command helpers still give a value for partial layouts.
    if (value == 0) value = CommandHelpers::dimMeasurement(dimension);
    return value;
}

std::int64_t addDimension(Editor& editor, DimensionGeom dimension) {
    const std::string layer = annotationLayer(editor, "DIMLAYER");
    std::string text;
    if (dimension.textOverride) {
        text = *dimension.textOverride;
    } else {
        const int decimals = editor.doc().dimStyle(dimension.style).effectiveDecimals();
        text = fmt(measuredValue(dimension), decimals);
    }
    const std::int64_t id = ObjectEdits::addEntity(editor, Geometry(std::move(dimension)), layer);
    editor.print("Dimension text = " + text);
    return id;
}

void markFieldIfNeeded(Editor& editor, std::size_t index) {
    if (index >= editor.doc().entities.size()) return;
    const Entity& entity = editor.doc().entities[index];
    std::string text;
    if (const auto* t = entity.geometry.as<TextGeom>()) text = t->content;
    else if (const auto* l = entity.geometry.as<LeaderGeom>()) text = l->text;
    else return;
    if (!holdsFieldCodes(text)) return;

    const std::int64_t id = entity.id;
    editor.editDoc([index, &text](ZorvaDocument& doc) { doc.entities.mut(index).props["field"] = text; });
    const FieldUpdater& update = fieldUpdater();
    if (!update) return;
    ZorvaDocument doc = editor.doc();
    update(doc, std::set<std::int64_t>{id}, true);
    editor.setDoc(std::move(doc));
}

std::pair<HAlign, VAlign> justification(std::string_view answer) {
    static constexpr struct {
        std::string_view code;
        HAlign h;
        VAlign v;
    } kTable[] = {
        {"Center", HAlign::center, VAlign::baseline}, {"Right", HAlign::right, VAlign::baseline},
        {"Middle", HAlign::center, VAlign::middle},   {"TL", HAlign::left, VAlign::top},
        {"TC", HAlign::center, VAlign::top},          {"TR", HAlign::right, VAlign::top},
        {"ML", HAlign::left, VAlign::middle},         {"MC", HAlign::center, VAlign::middle},
        {"MR", HAlign::right, VAlign::middle},        {"BL", HAlign::left, VAlign::bottom},
        {"BC", HAlign::center, VAlign::bottom},       {"BR", HAlign::right, VAlign::bottom},
    };
    for (const auto& row : kTable)
        if (row.code == answer) return {row.h, row.v};
    return {HAlign::left, VAlign::baseline};
}

std::string specialSymbols(std::string_view text) {
    if (text.find("%%") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
            out += text[i++];
            continue;
        }
        const char code = text[i + 2];
        const char lower = code >= 'A' && code <= 'Z' ? char(code - 'A' + 'a') : code;
        const char* symbol = lower == 'd' ? "\u00B0" : lower == 'c' ? "\u2300" : lower == 'p' ? "\u00B1"
                           : lower == '%' ? "%" : nullptr;
        if (symbol) {
            out += symbol;
            i += 3;
            continue;
        }
        std::size_t digits = 0;
        while (digits < 3 && i + 2 + digits < text.size() && isAsciiDigit(text[i + 2 + digits])) ++digits;
        if (digits == 3) {
            const unsigned codePoint = unsigned(text[i + 2] - '0') * 100 + unsigned(text[i + 3] - '0') * 10 +
                                       unsigned(text[i + 4] - '0');
            appendUtf8(out, codePoint);
            i += 5;
            continue;
        }
        // Not a code: the first "%" is ordinary and the second starts again.
        out += text[i++];
    }
    return out;
}

FieldUpdater& fieldUpdater() {
    static FieldUpdater updater;
    return updater;
}

}  // namespace zorva::AnnotateCommands
