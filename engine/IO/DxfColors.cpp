// The DXF colour index palette and transparency values.

#include "engine/IO/DxfExtras.h"

#include <cmath>
#include <limits>

namespace zorva {

namespace DXFColors {

const std::array<std::uint32_t, 256>& aci() {
    // Index 0 black, 1 to 9 the named colours, 10 to 249 24 hues in steps of
    // 15 degrees (five brightness levels, each followed by a paler variant;
    // a few entries break that pattern and are kept as files expect them),
    // 250 to 255 greys.
    static constexpr std::array<std::uint32_t, 256> table = {
        0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,  // 0-7
        0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,  // 8-15
        0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,  // 16-23
        0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,  // 24-31
        0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,  // 32-39
        0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,  // 40-47
        0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,  // 48-55
        0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,  // 56-63
        0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,  // 64-71
        0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,  // 72-79
        0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,  // 80-87
        0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,  // 88-95
        0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,  // 96-103
        0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,  // 104-111
        0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,  // 112-119
        0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,  // 120-127
        0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,  // 128-135
        0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,  // 136-143
        0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,  // 144-151
        0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,  // 152-159
        0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,  // 160-167
        0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,  // 168-175
        0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,  // 176-183
        0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,  // 184-191
        0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,  // 192-199
        0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,  // 200-207
        0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,  // 208-215
        0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,  // 216-223
        0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,  // 224-231
        0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,  // 232-239
        0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,  // 240-247
        0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,  // 248-255
    };
    return table;
}

RGBA rgba(std::int64_t index) {
    // The magnitude without overflow: the most negative index is as far off as 255.
    const std::uint64_t magnitude =
        index < 0 ? static_cast<std::uint64_t>(-(index + 1)) + 1 : static_cast<std::uint64_t>(index);
    const std::uint32_t c = aci()[static_cast<std::size_t>(std::min<std::uint64_t>(magnitude, 255))];
    return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 1};
}

namespace {

int dxfChannelByte(double channel) {
    if (channel >= 1) return 255;
    return static_cast<int>(std::round(std::max(channel, 0.0) * 255));  // NaN reads as 0
}

}  // namespace

int nearest(const RGBA& color) {
    const int r = dxfChannelByte(color.r), g = dxfChannelByte(color.g), b = dxfChannelByte(color.b);
    int best = 7;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (int i = 1; i <= 255; ++i) {
        const std::uint32_t c = aci()[static_cast<std::size_t>(i)];
        const std::int64_t dr = r - int((c >> 16) & 255), dg = g - int((c >> 8) & 255), db = b - int(c & 255);
        const std::int64_t distance = dr * dr + dg * dg + db * db;
        if (distance == 0) return i;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool isExact(const RGBA& color) {
    const RGBA n = rgba(nearest(color));
    constexpr double step = 1.0 / 255;
    return std::fabs(n.r - color.r) <= step && std::fabs(n.g - color.g) <= step && std::fabs(n.b - color.b) <= step;
}

std::int64_t transparencyCode(double percent) {
    const std::int64_t alpha =
        percent < 90 ? static_cast<std::int64_t>(std::round(255 * (1 - std::max(percent, 0.0) / 100))) : 25;
    return alpha | 0x2000000;
}

std::optional<double> transparencyPercent(std::int64_t code) {
    if (!(code & 0x2000000)) return std::nullopt;
    return std::round(100 * (1 - static_cast<double>(code & 255) / 255));
}

}  // namespace DXFColors

}  // namespace zorva
