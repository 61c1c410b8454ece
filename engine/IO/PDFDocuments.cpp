// What a PDF export of a drawing holds and where it lies on the paper: one
// page per sheet, or one level plan on A3 at the first standard scale that
// fits, or chosen objects on a page sized to them. The pages are drawn and
// assembled by the content writer (PDFWriter.cpp).

#include "engine/IO/DocumentIO.h"
#include "engine/IO/PDFWriter.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/Presentation.h"

#include <cmath>

namespace zorva::PDFWriter {

namespace {

const RGBA kPdfCaptionInk{0.13, 0.13, 0.13, 1};

DrawOptions pdfDrawOptions(std::optional<std::int64_t> level) {
    DrawOptions options;
    options.level = level;
    options.forPaper = true;
    options.cutHatches = true;
    return options;
}

BBox2 pdfExtent(const std::vector<DrawEntry>& entries) {
    BBox2 box;
    for (const DrawEntry& e : entries) box.add(e.bounds);
    return box;
}

// A caption or title-block text in paper millimetres.
std::string pdfCaption(const std::string& content, Vec2 at, double height, bool bold) {
    TextGeom t;
    t.position = at;
    t.height = height;
    t.content = content;
    t.style = "Standard";
    return text(t, kPdfCaptionInk, Frame{}, bold);
}

// The scale number of a caption, rounded half away from zero; values past
// the 64-bit range are clamped so the text stays defined.
std::string pdfScaleNumber(double ratio) {
    if (std::isnan(ratio)) return "0";
    constexpr double kLimit = 9.2e18;
    return std::to_string(std::llround(std::clamp(ratio, -kLimit, kLimit)));
}

}  // namespace

const std::vector<double>& standardScales() {
    static const std::vector<double> scales{1,    2,    5,    10,   20,   25,    50,    100,   200,  250,
                                            500,  1000, 1250, 2000, 2500, 5000, 10000, 20000, 50000};
    return scales;
}

double chooseScale(double needed) {
    for (double s : standardScales())
        if (s >= needed) return s;
    return std::ceil(needed);
}

Page planPage(const ZorvaDocument& doc, std::optional<std::int64_t> level, const PaperSize& paper,
              std::optional<double> scale) {
    const double unit = mm(doc.units);
    const auto entries = DrawListBuilder::entries(doc, pdfDrawOptions(level ? level : doc.currentLevel));
    BBox2 bounds = pdfExtent(entries);
    if (bounds.isEmpty()) bounds = BBox2{{0, 0}, {1000, 1000}};
    double s = 0;
    if (scale && *scale > 0) {
        s = *scale;
    } else {
        const double needed =
            std::max(bounds.width() / (paper.width - 20), bounds.height() / (paper.height - 28)) * unit;
        s = chooseScale(needed) / unit;
    }
    Page page(paper.width, paper.height);
    draw(entries, Frame{bounds.center(), s, {paper.width / 2, paper.height / 2 + 4}}, page);
    const std::string name = doc.info.name.empty() ? "Plan" : doc.info.name;
    page.ops += pdfCaption(name + " \u2014 1:" + fmt(s * unit, 0), {10, 10}, 2.5, false);
    return page;
}

std::optional<Page> sheetPage(const ZorvaDocument& doc, std::size_t index) {
    if (index >= doc.layouts.size()) return std::nullopt;
    const Layout& layout = (*doc.layouts)[index];
    const double unit = mm(doc.units);
    const double pw = layout.paper.width;
    Page page(pw, layout.paper.height);
    for (const Viewport& vp : layout.viewports) {
        if (!(vp.size.x > 0 && vp.size.y > 0 && vp.scale > 0)) continue;
        page.ops += "q " + n(vp.origin.x * k) + " " + n(vp.origin.y * k) + " " + n(vp.size.x * k) + " " +
                    n(vp.size.y * k) + " re W n\n";
        const Vec2 half = vp.size * (vp.scale / 2);
        draw(Presentation::viewportEntries(doc, vp), Frame{vp.viewCenter, vp.scale, vp.origin + vp.size / 2}, page,
             1, BBox2{vp.viewCenter - half, vp.viewCenter + half});
        page.ops += "Q\n";
        if (!vp.title.empty())
            page.ops += pdfCaption(vp.title + " \u2014 1:" + pdfScaleNumber(vp.scale * unit),
                                   {vp.origin.x, vp.origin.y - 5}, 2.5, false);
    }
    if (!layout.entities.empty()) {
        // Paper-space objects are in paper millimetres: drawn unscaled.
        ZorvaDocument paperSpace = doc;
        paperSpace.entities = SharedList<Entity>(layout.entities);
        paperSpace.elements = SharedList<BIMElement>();
        draw(DrawListBuilder::entries(paperSpace, pdfDrawOptions(std::nullopt)), Frame{}, page);
    }

    std::vector<std::pair<std::string, std::string>> rows{{"Project", doc.info.name}, {"Sheet", layout.name}};
    for (const auto& [key, value] : layout.titleBlock)
        if (!value.empty() && TextCase::lower(key) != "notes") rows.emplace_back(key, value);
    const double r = double(rows.size());
    page.ops += rgb(kPdfCaptionInk) + " RG 1 w [] 0 d " + n((pw - 100) * k) + " " + n(10 * k) + " " + n(90 * k) +
                " " + n((r * 5 + 4) * k) + " re S\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double y = r * 5 + 8.5 - 5 * double(i);
        const double x = pw - 97;
        page.ops += pdfCaption(rows[i].first + ":", {x, y}, 2.1, true);
        page.ops += pdfCaption(rows[i].second, {x + textWidth(rows[i].first + ": ") * 2.1 / 0.717, y}, 2.1, false);
    }
    return page;
}

std::string document(const ZorvaDocument& doc, std::optional<std::int64_t> level) {
    std::vector<std::size_t> sheets;
    for (std::size_t i = 0; i < doc.layouts.size(); ++i)
        if (!(*doc.layouts)[i].viewports.empty() || !(*doc.layouts)[i].entities.empty()) sheets.push_back(i);
    std::vector<Page> pages;
    if (!level && !sheets.empty()) {
        for (std::size_t i : sheets) pages.push_back(*sheetPage(doc, i));
    } else {
        pages.push_back(planPage(doc, level, PaperSize{"A3", 420, 297}));
    }
    return write(pages, doc.info.name);
}

std::optional<std::string> objects(const ZorvaDocument& doc, const std::set<std::int64_t>& ids,
                                   std::optional<double> scale) {
    std::vector<DrawEntry> kept;
    for (DrawEntry& e : DrawListBuilder::entries(doc, pdfDrawOptions(doc.currentLevel)))
        if (e.id && ids.count(*e.id)) kept.push_back(std::move(e));
    const BBox2 bounds = pdfExtent(kept);
    if (bounds.isEmpty()) return std::nullopt;
    const double unit = mm(doc.units);
    const double ratio = scale && *scale > 0
                             ? *scale
                             : chooseScale(std::max({1.0, bounds.width() * unit / 1189, bounds.height() * unit / 841}));
    const double s = ratio / unit;
    Page page(std::max(1.0, bounds.width() / s) + 10, std::max(1.0, bounds.height() / s) + 10);
    draw(kept, Frame{bounds.center(), s, {page.width / 2, page.height / 2}}, page);
    return write({page}, doc.info.name);
}

void registerExport() {
    DocumentIO::registerWriter("pdf", [](const ZorvaDocument& doc, const std::filesystem::path& file,
                                         const std::string&, std::optional<std::int64_t> level) {
        AtomicWrite::writeFile(file, document(doc, level));
    });
}

}  // namespace zorva::PDFWriter
