#pragma once
// Drawing texts that the drafting renderer handles: multiline text in
// columns, background masks, frames, stroke-font styles; the masked box of a
// text, and the frames of basic and inspection dimension texts.

#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace DraftRendering {

// Text height when neither the text nor its style gives one.
inline constexpr double kFallbackTextHeight = 2.5;

// The settings of "textColumns": count, then gutter and column height in
// drawing units (height 0: unlimited).
struct ColumnSpec {
    int count = 1;
    double gutter = 0;
    double height = 0;
    friend bool operator==(const ColumnSpec&, const ColumnSpec&) = default;
};

struct ColumnLine {
    std::string text;
    int column = 0;
    int row = 0;
    friend bool operator==(const ColumnLine&, const ColumnLine&) = default;
};

struct ColumnLayout {
    std::vector<ColumnLine> lines;
    double columnWidth = 0;
    double gutter = 0;
    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

// The text layer (columns, stacks, stroke font or plain text) between an
// optional mask before it and an optional frame after it. Never empty-handed:
// unusable settings fall back to their defaults.
std::vector<DrawItem> textItems(const TextGeom& text, const std::map<std::string, std::string>& props,
                                const ZorvaDocument& doc, const DrawOptions& options, RGBA color, double lineweight);
// The four corners (counter-clockwise in the text's frame) of the ink box of
// the text as laid out, grown by (factor - 1) text heights on every side.
std::vector<Vec2> textBox(const TextGeom& text, const ZorvaDocument& doc, double factor);
// None for no number or a count outside 1 to 100.
std::optional<ColumnSpec> columnSpec(std::string_view text);
// None when the column setting is unusable or the text has no positive width and height.
std::optional<ColumnLayout> columnLayout(const TextGeom& text, std::string_view spec, double widthFactor);
// The frame of a dimension text: "box", "angular" (pointed ends) or any other
// name (rounded ends), with dividers at " | " separators for the last two.
std::vector<DrawItem> frameItems(const TextGeom& text, std::string_view shape, const ZorvaDocument& doc,
                                 const StrokeStyle& style);

}  // namespace DraftRendering
}  // namespace zorva
