#include "engine/Render/StrokeFontStyles.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/IO/ChildProcess.h"
#include "engine/IO/SvgExport.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Render/DimensionPrimitives.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/RenderHooks.h"
#include "engine/Render/TextRendering.h"

#include "Render/RenderTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstdlib>
#include <unistd.h>

namespace zorva {
namespace {

using RenderTesting::text;

using Props = std::map<std::string, std::string>;
namespace fs = std::filesystem;

std::vector<DrawItem> drawText(const TextGeom& t, const Props& props, const ZorvaDocument& doc, bool paper = false,
                           RGBA color = RGBA(1, 0, 0, 1)) {
    DrawOptions options;
    options.forPaper = paper;
    return DraftRendering::textItems(t, props, doc, options, color, 0.35);
}

BBox2 boxOf(const std::vector<Vec2>& points) {
    BBox2 box;
    for (Vec2 p : points) box.add(p);
    return box;
}

TEST(TextColumns, SpecReadsCountGutterAndHeight) {
    using Spec = DraftRendering::ColumnSpec;
    const std::pair<const char*, std::optional<Spec>> cases[] = {
        {"2,5", Spec{2, 5, 0}},     {"2,5,10", Spec{2, 5, 10}}, {"3, x, 4", Spec{3, 4, 0}},
        {"2.9", Spec{2, 0, 0}},     {",,2,", Spec{2, 0, 0}},    {"2,-1,-5", Spec{2, 0, 0}},
        {"100", Spec{100, 0, 0}},   {"0,5", std::nullopt},      {"101", std::nullopt},
        {"word", std::nullopt},     {"", std::nullopt},         {"0.5", std::nullopt},
        {"nan,1", Spec{1, 0, 0}},   {"1e999", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DraftRendering::columnSpec(in), out) << in;
}

TEST(TextColumns, LayoutFillsColumnsEvenlyOrByHeight) {
    auto t = text("l1\nl2\nl3\nl4\nl5\nl6", 2.5, 105);
    const auto even = DraftRendering::columnLayout(t, "2,5", 1);
    ASSERT_TRUE(even);
    EXPECT_EQ(even->columnWidth, 50);
    EXPECT_EQ(even->gutter, 5);
    ASSERT_EQ(even->lines.size(), 6u);
    EXPECT_EQ(even->lines[3], (DraftRendering::ColumnLine{"l4", 1, 0}));

    t.content += "\nl7";
    const auto tall = DraftRendering::columnLayout(t, "2,5,10", 1);
    ASSERT_TRUE(tall);
    std::vector<int> columns;
    for (const auto& line : tall->lines) columns.push_back(line.column);
    EXPECT_EQ(columns, (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));  // one more column than asked

    EXPECT_FALSE(DraftRendering::columnLayout(text("x", 2.5, 0), "2,5", 1));
    EXPECT_FALSE(DraftRendering::columnLayout(text("x", 0, 100), "2,5", 1));
    EXPECT_FALSE(DraftRendering::columnLayout(text("x", 2.5, 10), "3,5", 1));  // columns of width 0
    // A huge stored column height is capped rather than overflowing.
    EXPECT_TRUE(DraftRendering::columnLayout(t, "2,5,1e300", 1));
}

TEST(TextColumns, LinesDrawnLeftAndBaselineFromTheTopLeftCorner) {
    ZorvaDocument doc;
    auto t = text("l1\nl2\nl3\n\nl5\n\\S1/2;", 2.5, 105);
    t.position = {100, 200};
    t.halign = HAlign::right;
    t.valign = VAlign::middle;
    const auto items = drawText(t, {{"textColumns", "2,5"}}, doc);
    // The empty fourth line leaves its row empty.
    ASSERT_EQ(items.size(), 5u);
    const auto& fifth = items[3].asText()->text;
    EXPECT_EQ(fifth.content, "l5");
    EXPECT_NEAR(fifth.position.x, 155, 1e-9);
    EXPECT_NEAR(fifth.position.y, 200 - (1.5 * 2.5 + 2.5), 1e-9);
    EXPECT_EQ(fifth.halign, HAlign::left);
    EXPECT_EQ(fifth.valign, VAlign::baseline);
    EXPECT_EQ(fifth.width, 0);
    // Stack codes in a column text stay as written.
    EXPECT_EQ(items[4].asText()->text.content, "\\S1/2;");

    // Unusable settings draw the text without columns.
    t.width = 0;
    const auto plain = drawText(t, {{"textColumns", "2,5"}}, doc);
    EXPECT_EQ(plain, DrawListBuilder::textItems(TextGeom{t.position, 2.5, 0, "l1\nl2\nl3\n\nl5\n1/2", "", HAlign::right, VAlign::middle, 0}, doc, RGBA(1, 0, 0, 1)));
}

TEST(TextMasks, MaskFirstFrameLastOnTheSameBox) {
    ZorvaDocument doc;
    auto t = text("Masked", 10);
    t.rotation = 0.3;
    const auto tight = boxOf(DraftRendering::textBox(t, doc, 1));

    const auto items = drawText(t, {{"textMask", "2"}, {"textFrame", "1"}}, doc);
    ASSERT_GE(items.size(), 3u);
    ASSERT_TRUE(items.front().asFill());
    ASSERT_TRUE(items.back().asStroke());
    const auto& mask = items.front().asFill()->loops.at(0);
    EXPECT_EQ(mask, items.back().asStroke()->points);
    EXPECT_TRUE(items.back().asStroke()->closed);
    EXPECT_EQ(items.back().asStroke()->style, (StrokeStyle{RGBA(1, 0, 0, 1), 0.35, {}}));
    // Grown by one height (factor 2) on every side, in the text's frame.
    const auto local = DraftRendering::textBox(TextGeom{{0, 0}, 10, 0, "Masked"}, doc, 2);
    const auto inner = DraftRendering::textBox(TextGeom{{0, 0}, 10, 0, "Masked"}, doc, 1);
    EXPECT_NEAR(local[0].x, inner[0].x - 10, 1e-9);
    EXPECT_NEAR(local[2].y, inner[2].y + 10, 1e-9);
    EXPECT_GT(boxOf(mask).max.x, tight.max.x);

    struct FactorCase {
        Props props;
        double maskMargin;   // in heights; negative: no mask
        double frameMargin;  // negative: no frame
    };
    const FactorCase cases[] = {
        {{{"textMask", "0.5"}}, 0, -1},
        {{{"textMask", "-1"}}, 0.5, -1},
        {{{"textMask", "junk"}}, 0.5, -1},
        {{{"textFrame", "1"}}, -1, 0.35},
        {{{"textFrame", "1"}, {"textMask", "0.8"}}, 0, 0},
        {{{"textFrame", "1"}, {"textMask", "-4"}}, 0.5, 0},
        {{{"textFrame", "yes"}}, -1, -1},
    };
    const auto inkWidth = inner[1].x - inner[0].x;
    for (const auto& c : cases) {
        const auto drawn = drawText(TextGeom{{0, 0}, 10, 0, "Masked"}, c.props, doc);
        const DrawItem* fill = drawn.front().asFill() ? &drawn.front() : nullptr;
        const DrawItem* frame = drawn.back().asStroke() ? &drawn.back() : nullptr;
        ASSERT_EQ(fill != nullptr, c.maskMargin >= 0);
        ASSERT_EQ(frame != nullptr, c.frameMargin >= 0);
        if (fill) {
            EXPECT_NEAR(boxOf(fill->asFill()->loops[0]).width(), inkWidth + 20 * c.maskMargin, 1e-9);
        }
        if (frame) {
            EXPECT_NEAR(boxOf(frame->asStroke()->points).width(), inkWidth + 20 * c.frameMargin, 1e-9);
        }
    }
}

TEST(TextMasks, MaskColours) {
    ZorvaDocument doc;
    const RGBA entity(1, 0, 0, 1);
    const std::pair<const char*, RGBA> cases[] = {
        {"Background", DraftRendering::screenBackground()},
        {"1", aciColor(1)},
        {"5", aciColor(5)},
        {"256", entity},
        {"0", entity},
        {"ByLayer", entity},
        {"#00FF00", RGBA(0, 1, 0, 1)},
        {"not a colour", entity},
    };
    for (const auto& [in, out] : cases) {
        const auto items = drawText(text("x"), {{"textMask", ""}, {"maskColor", in}}, doc, false, entity);
        EXPECT_EQ(items.front().asFill()->color, out) << in;
    }
    const auto paper = drawText(text("x"), {{"textMask", ""}}, doc, true);
    EXPECT_EQ(paper.front().asFill()->color, RGBA(1, 1, 1, 0.99999));
    EXPECT_EQ(drawText(text("x"), {{"textMask", ""}}, doc).front().asFill()->color, DraftRendering::screenBackground());
}

TEST(TextBoxes, TightBoxCounterClockwiseAndHeightFallback) {
    ZorvaDocument doc;
    auto t = text("Box", 0);
    t.position = {3, 4};
    t.rotation = 1;
    const auto corners = DraftRendering::textBox(t, doc, 1.5);
    ASSERT_EQ(corners.size(), 4u);
    const Vec2 a = corners[1] - corners[0], b = corners[2] - corners[1];
    EXPECT_GT(a.x * b.y - a.y * b.x, 0);
    EXPECT_NEAR(std::atan2(a.y, a.x), 1, 1e-9);
    // Height 0 everywhere: measured 2.5 high, the margin half of that.
    const auto tight = DraftRendering::textBox(t, doc, 1);
    EXPECT_NEAR((corners[1] - corners[0]).length(), (tight[1] - tight[0]).length() + 2.5, 1e-9);
    // An empty text still has a box.
    EXPECT_EQ(DraftRendering::textBox(text(""), doc, 1).size(), 4u);
}

TEST(TextBoxes, StrokeFontTextIsMeasuredOnItsInk) {
    ZorvaDocument doc;
    doc.textStyles.mut().push_back(TextStyle{"Shx", "romans.shx", 0, 1, 0});
    auto t = text("Ink", 9);
    t.style = "Shx";
    t.position = {2, 3};
    const auto box = boxOf(DraftRendering::textBox(t, doc, 1));
    // "I" starts at 0 and "k" ends at 3 + 2 + 5 + 2 + 5 = 17; capitals reach 9.
    EXPECT_NEAR(box.min.x, 2, 1e-9);
    EXPECT_NEAR(box.max.x, 19, 1e-9);
    EXPECT_NEAR(box.min.y, 3, 1e-9);
    EXPECT_NEAR(box.max.y, 12, 1e-9);
}

TEST(DimensionFrames, ShapesAndDividers) {
    ZorvaDocument doc;
    const StrokeStyle pen{RGBA::white, 0.25, {}};
    auto t = text("A | BB | C", 2.5);
    t.rotation = 0.4;
    const auto round = DraftRendering::frameItems(t, "round", doc, pen);
    ASSERT_EQ(round.size(), 3u);  // outline and two dividers
    EXPECT_EQ(round[0].asStroke()->points.size(), 27u);
    EXPECT_EQ(round[0].asStroke()->points.front(), round[0].asStroke()->points.back());
    EXPECT_FALSE(round[0].asStroke()->closed);
    const auto angular = DraftRendering::frameItems(t, "angular", doc, pen);
    ASSERT_EQ(angular.size(), 3u);
    EXPECT_EQ(angular[0].asStroke()->points.size(), 7u);
    const auto box = DraftRendering::frameItems(t, "box", doc, pen);
    ASSERT_EQ(box.size(), 1u);  // a box never gets dividers
    EXPECT_EQ(box[0].asStroke()->points.size(), 5u);

    // Dividers stand inside the frame, in text order, across its full height.
    const Transform2D local = Transform2D::rotation(-0.4, Vec2::zero);
    const auto frame = boxOf([&] {
        std::vector<Vec2> p;
        for (Vec2 q : round[0].asStroke()->points) p.push_back(local.apply(q));
        return p;
    }());
    const Vec2 first = local.apply(round[1].asStroke()->points[0]), second = local.apply(round[2].asStroke()->points[0]);
    EXPECT_GT(first.x, frame.min.x);
    EXPECT_LT(first.x, second.x);
    EXPECT_LT(second.x, frame.max.x);
    EXPECT_NEAR(local.apply(round[1].asStroke()->points[1]).y - first.y, frame.height(), 1e-9);
    EXPECT_EQ(DraftRendering::frameItems(text("no bars", 2.5), "round", doc, pen).size(), 1u);
}

// ---- the sample sheet, rendered by an independent SVG renderer --------------

std::optional<std::string> findProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/opt/homebrew/bin"}) {
        const fs::path p = fs::path(dir) / name;
        if (fs::exists(p)) return p.string();
    }
    return std::nullopt;
}

Entity textEntity(TextGeom t, Props props = {}, ColorRef color = ColorRef::byLayer()) {
    static std::int64_t id = 100;
    Entity e;
    e.id = ++id;
    e.layer = "0";
    e.color = color;
    e.geometry = std::move(t);
    e.props = std::move(props);
    return e;
}

ZorvaDocument sampleSheet() {
    ZorvaDocument doc;
    doc.textStyles.mut().push_back(TextStyle{"Stroke", "romans.shx", 0, 1, 0});
    doc.textStyles.mut().push_back(TextStyle{"Wide", "simplex", 0, 1.6, 0});
    doc.textStyles.mut().push_back(TextStyle{"Slanted", "Zorva Stroke", 0, 1, 15});

    auto at = [](std::string content, Vec2 p, double h, std::string style) {
        TextGeom t = text(std::move(content), h);
        t.position = p;
        t.style = std::move(style);
        return t;
    };
    std::vector<Entity> entities;
    entities.push_back(textEntity(at("Stroke font: ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", {10, 190}, 4, "Stroke")));
    entities.push_back(textEntity(at("abcdefghijklmnopqrstuvwxyz !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", {10, 181}, 4, "Stroke")));
    entities.push_back(textEntity(at("Café déjà vu - Ærøskøbing, Ångström, Šťastný, Ça, Über", {10, 170}, 4.5, "Stroke")));
    entities.push_back(textEntity(at("ïñ 25%%d ±0.5 %%c12 µm² 10³ €5 £3 §2 Straße • x × y", {10, 160}, 4.5, "Stroke")));
    entities.push_back(textEntity(at("Width factor 1.6", {10, 146}, 5, "Wide")));
    entities.push_back(textEntity(at("Slanted 15 degrees", {125, 146}, 5, "Slanted")));
    auto centred = at("Centred, middle", {105, 130}, 6, "Stroke");
    centred.halign = HAlign::center;
    centred.valign = VAlign::middle;
    entities.push_back(textEntity(centred));
    auto rotated = at("Rotated 30°", {150, 95}, 5, "Stroke");
    rotated.rotation = rad(30);
    entities.push_back(textEntity(rotated));
    auto wrapped = at("A paragraph of stroke text wrapped to a box width of seventy units, right aligned.", {80, 115}, 4, "Stroke");
    wrapped.width = 70;
    wrapped.halign = HAlign::right;
    entities.push_back(textEntity(wrapped));
    entities.push_back(textEntity(at("Masked and framed note", {10, 80}, 5, "Stroke"),
                                  {{"textMask", "1.5"}, {"maskColor", "#FFE08A"}, {"textFrame", "1"}}, ColorRef::aci(1)));
    auto columns = at("Column text flows down one column and on into the next, left to right, as wide as the "
                      "settings allow, with a gutter between.", {10, 62}, 3.5, "Standard");
    columns.width = 180;
    entities.push_back(textEntity(columns, {{"textColumns", "3,15,12"}}, ColorRef::aci(5)));
    entities.push_back(textEntity(at("Fractions 1 \\S1/2; and 3 \\S3#4; inline", {10, 25}, 5, "Stroke")));
    // A horizontal and an aligned dimension beside the texts.
    for (auto& e : entities) doc.add(e);
    Entity linear;
    linear.layer = "0";
    linear.geometry = DimensionGeom{DimKind::linear, {{130, 30}, {200, 30}, {165, 40}}, std::nullopt, std::nullopt, "Standard"};
    doc.add(linear);
    Entity aligned;
    aligned.layer = "0";
    aligned.geometry = DimensionGeom{DimKind::aligned, {{150, 72}, {200, 88}, {146, 84.5}}, std::nullopt, std::nullopt, "Standard"};
    aligned.color = ColorRef::aci(3);
    doc.add(aligned);
    return doc;
}

TEST(TextSampleSheet, RendersWithAnIndependentSvgRenderer) {
    const auto rsvg = findProgram("rsvg-convert");
    if (!rsvg) GTEST_SKIP() << "rsvg-convert is not installed";

    const auto savedRender = RenderServices::hooks();
    const auto savedGeometry = GeometryServices::hooks();
    DraftRendering::install();
    GeometryServices::hooks().dimensionPrimitives = [](const DimensionGeom& d, const DimStyle& s) {
        return DimensionRenderer::primitives(d, s);
    };
    const ZorvaDocument doc = sampleSheet();
    DrawOptions options;
    options.forPaper = true;
    const auto entries = DrawListBuilder::entries(doc, options);
    RenderServices::hooks() = savedRender;
    GeometryServices::hooks() = savedGeometry;

    // Every object of the sheet is drawn: the stroke-font ones as strokes.
    ASSERT_EQ(entries.size(), doc.entities.size());
    std::size_t strokes = 0;
    for (const auto& entry : entries)
        for (const auto& item : entry.items) strokes += item.asStroke() ? 1 : 0;
    EXPECT_GT(strokes, 400u);

    const BBox2 sheet{{0, 10}, {220, 200}};
    const std::string svg = SVGExporter::exportList(entries, sheet, RGBA::white, 4);
    const fs::path dir = fs::temp_directory_path() / ("zorva-text-sample-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto render = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir / (name + ".svg")) << content;
        const auto result = ChildProcess::run({*rsvg, {"-o", (dir / (name + ".png")).string(), (dir / (name + ".svg")).string()}});
        EXPECT_TRUE(result.succeeded()) << result.err;
        std::ifstream in(dir / (name + ".png"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string png = render("sheet", svg);
    const std::string blank = render("blank", SVGExporter::exportList({}, sheet, RGBA::white, 4));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A blank page compresses to almost nothing; a sheet full of text does not.
    EXPECT_GT(png.size(), 4 * blank.size());
    if (const char* keep = std::getenv("ZORVA_TEXT_SAMPLE_PNG")) fs::copy_file(dir / "sheet.png", keep, fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zorva
