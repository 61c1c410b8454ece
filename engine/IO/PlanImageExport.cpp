#include "engine/IO/PlanImageExport.h"

#include "engine/IO/DocumentIO.h"
#include "engine/IO/DxfExtras.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/StrokeFont.h"

#include <algorithm>
#include <cmath>

namespace zorva::PlanImageExport {

namespace {

DrawOptions planOptions(const ZorvaDocument& doc, std::optional<std::int64_t> level) {
    DrawOptions options = DrawOptions::forLevel(level.value_or(doc.currentLevel));
    options.forPaper = true;
    return options;
}

BBox2 entryBounds(const std::vector<DrawEntry>& entries) {
    BBox2 box;
    for (const DrawEntry& entry : entries)
        if (!entry.bounds.isEmpty()) {
            box.add(entry.bounds.min);
            box.add(entry.bounds.max);
        }
    return box;
}

bool drawable(const BBox2& box) {
    return !box.isEmpty() && std::isfinite(box.width()) && std::isfinite(box.height());
}

// Fills the canvas settings every plan picture shares.
DrawRaster canvas(const ZorvaDocument& doc, RGBAImage image, Vec2 origin, double scale) {
    DrawRaster raster(std::move(image), origin, scale);
    raster.textStyles.assign(doc.textStyles.begin(), doc.textStyles.end());
    raster.textFormats = textFormats(doc);
    return raster;
}

}  // namespace

BBox2 bounds(const std::vector<DrawEntry>& entries) {
    BBox2 box = entryBounds(entries);
    for (const DrawEntry& entry : entries)
        for (const DrawItem& item : entry.items)
            if (const auto* t = item.asText())
                for (const auto& run : StrokeFont::strokes(t->text, 1, 0))
                    for (Vec2 p : run) box.add(p);
    return box;
}

RGBAImage render(const ZorvaDocument& doc, std::optional<std::int64_t> level, double dpi,
                 const std::optional<std::filesystem::path>& imageBase) {
    const auto entries = DrawListBuilder::entries(doc, planOptions(doc, level));
    const BBox2 box = bounds(entries);
    if (!drawable(box)) throw Empty();
    const double margin = 0.03 * std::max(box.width(), box.height());
    const BBox2 framed = box.expanded(margin);
    const double extent = std::max({framed.width(), framed.height(), 1e-9});
    // The long side printed at 1:100 at the resolution, held to 1600…9000 pixels.
    double longSide = mm(doc.units) * extent / 100 / 25.4 * dpi;
    longSide = std::isnan(longSide) ? 1600 : std::clamp(longSide, 1600.0, 9000.0);
    const double scale = longSide / extent;
    // Both sides are at most 9000 pixels here, so the casts are safe.
    const auto width = std::max<std::int64_t>(1, std::int64_t(std::ceil(framed.width() * scale)));
    const auto height = std::max<std::int64_t>(1, std::int64_t(std::ceil(framed.height() * scale)));
    RGBAImage image(width, height, RGBA::white);
    image.dpi = dpi;
    DrawRaster raster = canvas(doc, std::move(image), {framed.min.x, framed.max.y}, scale);
    raster.lineweightScale = dpi / 25.4;  // line weights at their printed size
    raster.imageBase = imageBase;
    raster.draw(entries);
    return std::move(raster.image);
}

std::pair<std::int64_t, std::int64_t> write(const ZorvaDocument& doc, std::optional<std::int64_t> level,
                                            const std::filesystem::path& file, double dpi,
                                            const std::optional<std::filesystem::path>& imageBase) {
    const RGBAImage image = render(doc, level, dpi, imageBase);
    const auto png = image.pngData(false);
    AtomicWrite::writeFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return {image.width, image.height};
}

std::optional<RGBAImage> thumbnail(const ZorvaDocument& doc, std::optional<std::int64_t> level, std::int64_t size) {
    if (size < 16 || size > 4096) return std::nullopt;
    const auto entries = DrawListBuilder::entries(doc, planOptions(doc, level));
    const BBox2 box = entryBounds(entries);
    if (!drawable(box)) return std::nullopt;
    const double extent = std::max(box.width(), box.height());
    if (!(extent > 1e-12)) return std::nullopt;
    const double half = 0.5 * double(size);
    const double scale = 0.9 * double(size) / extent;
    const Vec2 c = box.center();
    DrawRaster raster = canvas(doc, RGBAImage(size, size, RGBA::white), {c.x - half / scale, c.y + half / scale}, scale);
    raster.lineweightScale = double(size) / 400;
    raster.minWidth = std::max(double(size) / 256, 1.0);
    raster.draw(entries);
    return std::move(raster.image);
}

std::optional<RasterTextFormat> format(const std::map<std::string, std::string>& props) {
    auto flag = [&](const char* key) {
        const auto it = props.find(key);
        return it != props.end() && it->second == "1";
    };
    RasterTextFormat f{flag("bold"), flag("italic"), flag("underline"), flag("strike")};
    if (const auto it = props.find("mtext"); it != props.end() && !f.strike)
        f.strike = MTextFormatting::leading(it->second).strike;
    if (f == RasterTextFormat{}) return std::nullopt;
    return f;
}

std::map<std::int64_t, RasterTextFormat> textFormats(const ZorvaDocument& doc) {
    std::map<std::int64_t, RasterTextFormat> out;
    for (const Entity& entity : doc.entities)
        if (entity.geometry.kind() == Geometry::Kind::text)
            if (auto f = format(entity.props)) out[entity.id] = *f;
    return out;
}

void registerExport() {
    DocumentIO::registerWriter("png", [](const ZorvaDocument& doc, const std::filesystem::path& file,
                                         const std::string&, std::optional<std::int64_t> level) {
        write(doc, level, file, 300, file.parent_path());
    });
}

}  // namespace zorva::PlanImageExport
