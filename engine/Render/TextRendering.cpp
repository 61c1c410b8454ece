// Texts handled by the drafting renderer. The result is three layers in
// order: the mask fill (behind), the text itself, the frame stroke (on top).
//
// Column texts are laid out from the insertion point as the top left corner
// of the first column: the first baseline one text height below it, each
// further row 1.5 heights lower, each column one column width plus gutter
// further along the text direction. Masks and frames follow the box of the
// text as the plain renderer lays it out in one block.

#include "engine/Render/TextRendering.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Math/TextValues.h"
#include "engine/Render/StrokeFont.h"
#include "engine/Render/StrokeFontStyles.h"
#include "engine/Render/TextCodes.h"

#include <algorithm>
#include <cmath>

namespace zorva::DraftRendering {

namespace {

constexpr double kColumnPitch = 1.5;     // rows, in text heights
constexpr double kMaskFactor = 1.5;      // "textMask" without a usable value
constexpr double kFrameFactor = 1.35;    // "textFrame" without a usable "textMask"
constexpr double kDimensionFrame = 1.2;  // frames of dimension texts
// Paper background: white, just short of opaque so writers still emit the
// fill instead of treating it as "no fill".
constexpr RGBA kPaperBackground{1, 1, 1, 0.99999};
// Rows per column are capped so a stored column height cannot blow up a
// layout (the lines themselves are bounded by the text).
constexpr double kMaxRows = 1e6;

const std::string* find(const std::map<std::string, std::string>& props, std::string_view key) {
    auto it = props.find(std::string(key));
    return it == props.end() ? nullptr : &it->second;
}

double workingHeight(const TextGeom& text, const ZorvaDocument& doc) {
    if (text.height > 0 && std::isfinite(text.height)) return text.height;
    const double style = DrawListBuilder::textFont(text.style, doc).height;
    return style > 0 && std::isfinite(style) ? style : kFallbackTextHeight;
}

// Stack codes flattened to "upper/lower", for the plain renderer, which
// cannot draw stacks.
std::string flattenedStacks(const std::string& content) {
    if (content.find("\\S") == std::string::npos) return content;
    std::string out;
    for (const auto& run : TextStacks::runs(content)) {
        if (const auto* plain = run.asPlain()) out += plain->text;
        else if (const auto* stack = run.asStack()) out += stack->upper + "/" + stack->lower;
    }
    return out;
}

std::vector<DrawItem> columnItems(const TextGeom& text, const std::string& spec, const ZorvaDocument& doc, RGBA color,
                                  bool& laidOut) {
    const auto font = DrawListBuilder::textFont(text.style, doc);
    TextGeom working = text;
    working.height = workingHeight(text, doc);
    const auto layout = columnLayout(working, spec, font.widthFactor);
    laidOut = layout.has_value();
    if (!layout) return {};
    const double h = working.height;
    const Vec2 u = Vec2::polar(1, text.rotation), d = Vec2::polar(1, text.rotation - kPi / 2);
    const double pitch = layout->columnWidth + layout->gutter;
    std::vector<DrawItem> out;
    for (const auto& line : layout->lines) {
        if (line.text.empty()) continue;
        TextGeom item = working;
        item.content = line.text;
        item.position = text.position + u * (line.column * pitch) + d * (line.row * kColumnPitch * h + h);
        item.halign = HAlign::left;
        item.valign = VAlign::baseline;
        item.width = 0;
        out.push_back(DrawItem::text(std::move(item), font.font, color));
    }
    return out;
}

RGBA maskColor(const std::map<std::string, std::string>& props, const DrawOptions& options, RGBA entityColor) {
    const auto* stored = find(props, maskColorProp);
    const std::string text = stored ? std::string(TextValues::trim(*stored)) : "background";
    if (TextCase::equalIgnoringCase(text, "background")) return options.forPaper ? kPaperBackground : screenBackground();
    const auto ref = ColorRef::parse(text);
    if (!ref) return entityColor;
    if (const auto* aci = ref->asAci()) {
        if (aci->index == 0 || aci->index == 256) return entityColor;
        return aciColor(aci->index);
    }
    if (const auto* rgb = ref->asRgb()) return RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1);
    return entityColor;  // by layer, by block
}

}  // namespace

std::optional<ColumnSpec> columnSpec(std::string_view text) {
    std::vector<double> numbers;
    while (true) {
        const auto cut = text.find(',');
        if (auto n = TextValues::number(text.substr(0, cut))) numbers.push_back(*n);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    if (numbers.empty() || !(numbers[0] >= 1 && numbers[0] <= 100)) return std::nullopt;
    ColumnSpec spec;
    spec.count = static_cast<int>(numbers[0]);
    if (numbers.size() > 1 && numbers[1] >= 0) spec.gutter = numbers[1];
    if (numbers.size() > 2 && numbers[2] >= 0) spec.height = numbers[2];
    return spec;
}

std::optional<ColumnLayout> columnLayout(const TextGeom& text, std::string_view specText, double widthFactor) {
    const auto spec = columnSpec(specText);
    if (!spec || !(text.width > 0) || !(text.height > 0) || !std::isfinite(text.width) || !std::isfinite(text.height))
        return std::nullopt;
    const double columnWidth = (text.width - (spec->count - 1) * spec->gutter) / spec->count;
    if (!(columnWidth > 0) || !std::isfinite(columnWidth)) return std::nullopt;
    const auto lines = DrawListBuilder::wrapLines(text.content, text.height, columnWidth, widthFactor);
    double rows = spec->height > 0
                      ? std::floor((spec->height - text.height) / (kColumnPitch * text.height) + 1e-9) + 1
                      : std::ceil(double(lines.size()) / spec->count);
    if (!std::isfinite(rows)) rows = 1;
    const auto perColumn = static_cast<std::size_t>(std::clamp(rows, 1.0, kMaxRows));
    ColumnLayout layout{{}, columnWidth, spec->gutter};
    layout.lines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        layout.lines.push_back({lines[i], static_cast<int>(i / perColumn), static_cast<int>(i % perColumn)});
    return layout;
}

std::vector<Vec2> textBox(const TextGeom& text, const ZorvaDocument& doc, double factor) {
    const Transform2D toLocal = Transform2D::rotation(-text.rotation, Vec2::zero) * Transform2D::translation(-text.position);
    BBox2 box;
    // Stroke-font text is measured on its own strokes, which are exact; an
    // outline font only has the plain renderer's estimate of its lines.
    if (const auto strokes = TextStyleFonts::strokeItems(text, doc, RGBA::white, 0)) {
        for (const auto& item : *strokes)
            for (Vec2 p : item.asStroke()->points) box.add(toLocal.apply(p));
    } else {
        for (const auto& item : DrawListBuilder::textItems(text, doc, RGBA::white))
            if (const auto* t = item.asText())
                for (Vec2 p : TextStyleFonts::boxCorners(t->text, doc)) box.add(toLocal.apply(p));
    }
    if (box.isEmpty())
        for (Vec2 p : GeometryOps::textBoxCorners(text, 1)) box.add(toLocal.apply(p));
    if (box.isEmpty()) box.add(Vec2::zero);
    const double height = text.height > 0 ? text.height : kFallbackTextHeight;
    const double margin = std::isfinite(factor) ? std::max(0.0, factor - 1) * height : 0;
    const Vec2 lo = box.min - Vec2{margin, margin}, hi = box.max + Vec2{margin, margin};
    const Transform2D back = Transform2D::translation(text.position) * Transform2D::rotation(text.rotation, Vec2::zero);
    return {back.apply(lo), back.apply({hi.x, lo.y}), back.apply(hi), back.apply({lo.x, hi.y})};
}

std::vector<DrawItem> textItems(const TextGeom& text, const std::map<std::string, std::string>& props,
                                const ZorvaDocument& doc, const DrawOptions& options, RGBA color, double lineweight) {
    std::vector<DrawItem> out;
    const auto* maskProp = find(props, textMaskProp);
    const auto maskNumber = maskProp ? TextValues::number(*maskProp) : std::nullopt;

    if (maskProp) {
        const double factor = maskNumber && *maskNumber > 0 ? *maskNumber : kMaskFactor;
        out.push_back(DrawItem::fill({textBox(text, doc, factor)}, maskColor(props, options, color)));
    }

    bool laidOut = false;
    if (const auto* spec = find(props, textColumnsProp)) {
        auto columns = columnItems(text, *spec, doc, color, laidOut);
        out.insert(out.end(), columns.begin(), columns.end());
    }
    if (!laidOut) {
        std::optional<std::vector<DrawItem>> layer;
        if (const auto& stacked = renderers().stackedText) layer = stacked(text, doc, color, lineweight);
        if (!layer) layer = TextStyleFonts::strokeItems(text, doc, color, lineweight);
        if (!layer) {
            TextGeom plain = text;
            plain.content = flattenedStacks(text.content);
            layer = DrawListBuilder::textItems(plain, doc, color);
        }
        out.insert(out.end(), layer->begin(), layer->end());
    }

    if (const auto* frame = find(props, textFrameProp); frame && *frame == "1") {
        const double factor = std::max(1.0, maskNumber ? *maskNumber : kFrameFactor);
        out.push_back(DrawItem::stroke(textBox(text, doc, factor), true, StrokeStyle{color, lineweight, {}}));
    }
    return out;
}

std::vector<DrawItem> frameItems(const TextGeom& text, std::string_view shape, const ZorvaDocument& doc,
                                 const StrokeStyle& style) {
    const auto box = textBox(text, doc, kDimensionFrame);
    if (box.size() != 4) return {};
    const Transform2D toLocal = Transform2D::rotation(-text.rotation, Vec2::zero) * Transform2D::translation(-text.position);
    const Transform2D back = Transform2D::translation(text.position) * Transform2D::rotation(text.rotation, Vec2::zero);
    BBox2 local;
    for (Vec2 p : box) local.add(toLocal.apply(p));
    const double x0 = local.min.x, y0 = local.min.y, x1 = local.max.x, y1 = local.max.y;
    const double r = (y1 - y0) / 2, my = (y0 + y1) / 2;

    std::vector<Vec2> outline;
    if (shape == "box") {
        outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    } else if (shape == "angular") {
        outline = {{x0, my}, {x0 + r, y0}, {x1 - r, y0}, {x1, my}, {x1 - r, y1}, {x0 + r, y1}, {x0, my}};
    } else {
        for (int k = 0; k <= 12; ++k) outline.push_back(Vec2{x1 - r, my} + Vec2::polar(r, -kPi / 2 + k * kPi / 12));
        for (int k = 0; k <= 12; ++k) outline.push_back(Vec2{x0 + r, my} + Vec2::polar(r, kPi / 2 + k * kPi / 12));
        outline.push_back(outline.front());
    }
    std::vector<std::vector<Vec2>> runs{std::move(outline)};

    // Dividers stand at the bars of the " | " separators, mapped from the
    // stroke-font layout of the content onto the frame between its ends.
    constexpr std::string_view kSeparator = " | ";
    const double total = StrokeFont::lineWidth(text.content);
    if (shape != "box" && text.content.find(kSeparator) != std::string::npos && total > 0) {
        std::vector<std::string_view> pieces;
        std::string_view rest = text.content;
        while (true) {
            const auto cut = rest.find(kSeparator);
            pieces.push_back(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + kSeparator.size());
        }
        const double inner = x1 - x0 - 2 * r, start = x0 + r, bar = StrokeFont::lineWidth("|");
        double acc = 0;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            acc += StrokeFont::lineWidth(std::string(pieces[i]) + " |") - bar / 2;
            const double x = acc / total * inner + start;
            runs.push_back({{x, y0}, {x, y1}});
            acc += StrokeFont::lineWidth("| ") - bar / 2 + StrokeFont::letterGap;
        }
    }

    std::vector<DrawItem> out;
    for (auto& run : runs) {
        for (Vec2& p : run) p = back.apply(p);
        out.push_back(DrawItem::stroke(std::move(run), false, style));
    }
    return out;
}

}  // namespace zorva::DraftRendering
