#pragma once
// The software rasteriser: draw lists into the pixels of an RGBAImage, with
// anti-aliased fills (even-odd or non-zero), strokes whose pixel width comes
// from the line weight, dash patterns, round joins on wide strokes, text in
// the stroke font (bold, italic, underline, strike-through) and linked
// pictures placed, scaled and rotated. No platform graphics library.
//
// A drawing point p lands at pixel x = (p.x − origin.x) × scale,
// y = (origin.y − p.y) × scale; pixel (i, j) covers [i, i + 1) × [j, j + 1).
// The canvas is a value that owns its image and draws on one thread.

#include "engine/IO/RGBAImage.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

// The decoration of the texts of one object.
struct RasterTextFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    friend bool operator==(const RasterTextFormat&, const RasterTextFormat&) = default;
};

struct DrawRaster {
    RGBAImage image;
    Vec2 origin;                                  // drawing point at the image's top-left corner
    double scale = 1;                             // pixels per drawing unit
    double lineweightScale = 11.811023622047244;  // pixels per millimetre of line weight (300 dpi)
    double minWidth = 1;                          // narrowest stroke, pixels
    double maxWidth = 80;                         // widest stroke, pixels
    std::int64_t subsamples = 4;                  // sample rows per pixel row in fills
    std::vector<TextStyle> textStyles;            // looked up by a text's style name, case ignored
    std::map<std::int64_t, RasterTextFormat> textFormats;  // by object id
    std::optional<std::filesystem::path> imageBase;        // relative picture paths start here

    // One polygon edge of the fill, pixel coordinates, y0 < y1; dir is +1
    // when its loop runs towards increasing y.
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };

    DrawRaster(RGBAImage image, Vec2 origin, double scale);

    // Per entry: fills, then strokes, then texts, then pictures, each in item order.
    void draw(const std::vector<DrawEntry>& entries);
    // Drawing units; even-odd rule.
    void fill(const std::vector<std::vector<Vec2>>& loops, RGBA color);
    void stroke(const std::vector<Vec2>& points, bool closed, const StrokeStyle& style);
    void text(const TextGeom& text, RGBA color, const std::optional<RasterTextFormat>& format = std::nullopt);
    // A linked picture, decoded as grey; one that cannot be read draws nothing.
    void picture(const ImageGeom& geom);

    // Stroke width in pixels of a line weight in millimetres.
    double width(double lineweight) const;
    // Pixel coordinates.
    void fillPixels(const std::vector<std::vector<Vec2>>& loops, RGBA color, bool evenOdd);
    void strokePixels(const std::vector<Vec2>& points, bool closed, double width, RGBA color);
    static std::vector<Vec2> circle(Vec2 center, double radius);

    // A polyline cut into its dashes (drawing units): positive lengths dash,
    // negative gap, 0 a dot of length `dot`. At most 200,000 pieces.
    static std::vector<std::vector<Vec2>> dashed(const std::vector<Vec2>& points, bool closed,
                                                 const std::vector<double>& pattern, double dot);
    // The underline and strike-through segments of a text, drawing units.
    static std::vector<std::pair<Vec2, Vec2>> decorationLines(const TextGeom& text, double widthFactor,
                                                              bool underline, bool strike);

    Vec2 toPixels(Vec2 p) const { return {(p.x - origin.x) * scale, (origin.y - p.y) * scale}; }
};

}  // namespace zorva
