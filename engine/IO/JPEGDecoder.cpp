// The JPEG decoder: a marker walk that collects quantisation and Huffman
// tables and the frame header, then one interleaved scan over every frame
// component (MCUs row by row, each component's v × h blocks in frame order),
// a direct separable inverse DCT in single precision and YCbCr to RGB.
//
// Sizes are checked before planes are allocated: a frame of more than
// RasterImage::kMaxPixels pixels, or whose component planes together would
// pass four bytes per pixel of that limit, is refused. Bit counts above 16,
// which no valid table holds, read as 0 so that no shift reaches 32 bits; DC
// predictions sum in 64 bits.

#include "engine/IO/JPEGDecoder.h"

#include "engine/IO/RasterImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace zorva::JPEGDecoder {

namespace {

constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct JpegComponent {
    int id = 0, h = 1, v = 1, tq = 0, td = 0, ta = 0;
    std::int64_t pred = 0;
    std::vector<std::uint8_t> plane;
    std::int64_t stride = 0;
};

// The decoding tables of Annex F: for each code length, the largest and
// smallest code and the index of its first symbol.
struct JpegHuffman {
    std::array<std::int64_t, 18> maxcode{};
    std::array<std::int64_t, 17> valptr{};
    std::array<std::int64_t, 17> mincode{};
    std::vector<std::uint8_t> values;
    // The walk below done ahead for every 9-bit prefix: the code length it
    // stops at (0: longer than 9 bits) and its symbol (-1: none).
    static constexpr int kLookupBits = 9;
    std::array<std::int16_t, 1 << kLookupBits> lookupLength{};
    std::array<std::int16_t, 1 << kLookupBits> lookupSymbol{};

    JpegHuffman() { maxcode.fill(-1); }
    JpegHuffman(const std::array<int, 16>& counts, std::vector<std::uint8_t> symbols) : values(std::move(symbols)) {
        std::int64_t code = 0, k = 0;
        for (int l = 1; l <= 16; ++l) {
            const int n = counts[std::size_t(l - 1)];
            maxcode[std::size_t(l)] = -1;
            if (n > 0) {
                valptr[std::size_t(l)] = k;
                mincode[std::size_t(l)] = code;
                maxcode[std::size_t(l)] = code + n - 1;
                code += n;
                k += n;
            }
            code <<= 1;
        }
        maxcode[17] = std::numeric_limits<std::int64_t>::max();
        for (int prefix = 0; prefix < (1 << kLookupBits); ++prefix)
            for (int l = 1; l <= kLookupBits; ++l) {
                const std::int64_t code = prefix >> (kLookupBits - l);
                if (code > maxcode[std::size_t(l)]) continue;
                const std::int64_t index = valptr[std::size_t(l)] + code - mincode[std::size_t(l)];
                lookupLength[std::size_t(prefix)] = std::int16_t(l);
                lookupSymbol[std::size_t(prefix)] =
                    index >= 0 && index < std::int64_t(values.size()) ? values[std::size_t(index)] : -1;
                break;
            }
    }
};

struct JpegBits {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::uint32_t buffer = 0;
    int count = 0;
    bool marker = false;

    void fill() {
        while (count <= 24) {
            std::uint32_t byte = 0;
            if (!marker && pos < data.size()) {
                if (data[pos] != 0xFF || pos + 1 >= data.size()) {
                    byte = data[pos++];
                } else if (data[pos + 1] == 0x00) {
                    byte = 0xFF;
                    pos += 2;
                } else {
                    marker = true;  // stays on the 0xFF; zeros until a restart
                }
            }
            buffer |= byte << (24 - count);
            count += 8;
        }
    }
    int receive(int n) {
        if (n <= 0) return 0;
        if (count < n) fill();
        const auto v = int(buffer >> (32 - n));
        buffer <<= n;
        count -= n;
        return v;
    }
    std::optional<int> symbol(const JpegHuffman& table) {
        if (count < JpegHuffman::kLookupBits) fill();
        const auto prefix = std::size_t(buffer >> (32 - JpegHuffman::kLookupBits));
        if (const int length = table.lookupLength[prefix]; length > 0) {
            buffer <<= length;
            count -= length;
            const int symbol = table.lookupSymbol[prefix];
            return symbol >= 0 ? std::optional<int>(symbol) : std::nullopt;
        }
        std::int64_t code = 0;
        for (int l = 1; l <= 16; ++l) {
            code = code << 1 | receive(1);
            if (code <= table.maxcode[std::size_t(l)]) {
                const std::int64_t index = table.valptr[std::size_t(l)] + code - table.mincode[std::size_t(l)];
                if (index < 0 || index >= std::int64_t(table.values.size())) return std::nullopt;
                return table.values[std::size_t(index)];
            }
        }
        return std::nullopt;
    }
    void restart() {
        buffer = 0;
        count = 0;
        marker = false;
        if (data.size() - std::min(pos, data.size()) < 2) return;
        for (std::size_t i = pos; i + 1 < data.size(); ++i)
            if (data[i] == 0xFF && data[i + 1] >= 0xD0 && data[i + 1] <= 0xD7) {
                pos = i + 2;
                return;
            }
        pos = data.size() - 1;
    }
};

struct JpegState {
    std::span<const std::uint8_t> data;
    std::array<std::array<float, 64>, 4> quant{};
    std::array<JpegHuffman, 4> dc, ac;
    std::int64_t restartInterval = 0;
    std::int64_t width = 0, height = 0;
    std::vector<JpegComponent> components;
    std::array<float, 64> cosines{};

    // A byte the segment contents need; past the data the file is cut.
    std::uint8_t at(std::size_t i) const {
        if (i >= data.size()) throw DecodeError("Truncated JPEG");
        return data[i];
    }
    int be16(std::size_t i) const { return at(i) << 8 | at(i + 1); }

    void frame(std::size_t seg) {
        height = be16(seg + 5);
        width = be16(seg + 7);
        const int count = at(seg + 9);
        components.clear();
        for (int k = 0; k < count; ++k) {
            const std::size_t c = seg + 10 + 3 * std::size_t(k);
            JpegComponent comp;
            comp.id = at(c);
            comp.h = std::max(1, at(c + 1) >> 4);
            comp.v = std::max(1, at(c + 1) & 15);
            comp.tq = at(c + 2) % 4;
            components.push_back(comp);
        }
    }
    void huffmanTables(std::size_t seg, std::size_t end) {
        for (std::size_t p = seg + 4; p < end;) {
            const int c = at(p);
            std::array<int, 16> counts{};
            std::size_t total = 0;
            for (std::size_t i = 0; i < 16; ++i) total += std::size_t(counts[i] = at(p + 1 + i));
            const std::size_t first = p + 17, last = std::min(first + total, data.size());
            std::vector<std::uint8_t> symbols(data.begin() + std::ptrdiff_t(std::min(first, data.size())),
                                              data.begin() + std::ptrdiff_t(last));
            (c > 15 ? ac : dc)[std::size_t(c % 4)] = JpegHuffman(counts, std::move(symbols));
            p = first + total;
        }
    }
    void quantTables(std::size_t seg, std::size_t end) {
        for (std::size_t p = seg + 4; p < end;) {
            const int pq = at(p);
            const bool wide = pq > 15;
            std::array<float, 64> table{};
            for (std::size_t k = 0; k < 64; ++k)
                table[std::size_t(kZigzag[k])] = float(wide ? be16(p + 1 + 2 * k) : at(p + 1 + k));
            if (pq % 16 <= 3) quant[std::size_t(pq % 16)] = table;
            p += 1 + 64 * (wide ? 2 : 1);
        }
    }

    void idct(const std::array<float, 64>& f, JpegComponent& comp, std::size_t start) const {
        std::array<float, 64> t{};
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 8; ++x) {
                float sum = 0;
                for (int u = 0; u < 8; ++u) sum += f[std::size_t(row * 8 + u)] * cosines[std::size_t(x * 8 + u)];
                t[std::size_t(row * 8 + x)] = sum;
            }
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                float sum = 0;
                for (int v = 0; v < 8; ++v) sum += t[std::size_t(v * 8 + x)] * cosines[std::size_t(y * 8 + v)];
                const float sample = std::round(sum * 0.25f + 128);  // halves away from zero
                comp.plane[start + std::size_t(y * comp.stride + x)] = std::uint8_t(std::clamp(sample, 0.0f, 255.0f));
            }
    }

    void block(JpegBits& bits, JpegComponent& comp, std::size_t start) const {
        std::array<float, 64> f{};
        const auto& q = quant[std::size_t(comp.tq)];
        int t = bits.symbol(dc[std::size_t(comp.td)]).value_or(0);
        if (t > 16) t = 0;  // no valid table codes more bits; a larger count would shift past 32
        comp.pred += extend(bits.receive(t), t);
        f[0] = float(comp.pred) * q[0];
        for (int k = 1; k < 64;) {
            const auto rs = bits.symbol(ac[std::size_t(comp.ta)]);
            if (!rs) break;
            const int r = *rs >> 4, s = *rs & 15;
            if (s > 0) {
                k += r;
                if (k > 63) break;
                const auto natural = std::size_t(kZigzag[std::size_t(k)]);
                f[natural] = float(extend(bits.receive(s), s)) * q[natural];
                ++k;
            } else if (*rs == 0xF0) {
                k += 16;
            } else {
                break;
            }
        }
        idct(f, comp, start);
    }

    JPEGImage scan(std::size_t seg, std::size_t end) {
        if (width < 1 || height < 1 || components.empty()) throw DecodeError("JPEG scan before frame header");
        const int count = at(seg + 4);
        for (int i = 0; i < count; ++i) {
            const int id = at(seg + 5 + 2 * std::size_t(i)), t = at(seg + 6 + 2 * std::size_t(i));
            for (auto& comp : components)
                if (comp.id == id) comp.td = (t >> 4) % 4, comp.ta = t % 4;
        }
        int hmax = 1, vmax = 1;
        for (const auto& comp : components) hmax = std::max(hmax, comp.h), vmax = std::max(vmax, comp.v);
        const std::int64_t mcusX = (width + 8 * hmax - 1) / (8 * hmax), mcusY = (height + 8 * vmax - 1) / (8 * vmax);
        std::int64_t planeBytes = 0;
        for (const auto& comp : components) planeBytes += 64 * comp.h * comp.v * mcusX * mcusY;
        if (width * height > RasterImage::kMaxPixels || planeBytes > 4 * RasterImage::kMaxPixels)
            throw DecodeError("JPEG frame too large");
        for (auto& comp : components) {
            comp.stride = 8 * comp.h * mcusX;
            comp.plane.assign(std::size_t(comp.stride * 8 * comp.v * mcusY), 0);
            comp.pred = 0;
        }
        JpegBits bits{data, end};
        std::int64_t m = 0;
        for (std::int64_t my = 0; my < mcusY; ++my)
            for (std::int64_t mx = 0; mx < mcusX; ++mx, ++m) {
                if (restartInterval > 0 && m > 0 && m % restartInterval == 0) {
                    bits.restart();
                    for (auto& comp : components) comp.pred = 0;
                }
                for (auto& comp : components)
                    for (int by = 0; by < comp.v; ++by)
                        for (int bx = 0; bx < comp.h; ++bx) {
                            const std::int64_t column = (mx * comp.h + bx) * 8, row = (my * comp.v + by) * 8;
                            block(bits, comp, std::size_t(row * comp.stride + column));
                        }
            }
        return convert(hmax, vmax);
    }

    JPEGImage convert(int hmax, int vmax) const {
        JPEGImage out{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 3), 0)};
        auto sample = [&](const JpegComponent& c, std::int64_t x, std::int64_t y) {
            return float(c.plane[std::size_t((y * c.v / vmax) * c.stride + x * c.h / hmax)]);
        };
        auto toByte = [](float v) { return std::uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); };
        std::uint8_t* px = out.rgb.data();
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x, px += 3) {
                const float Y = sample(components[0], x, y);
                if (components.size() >= 3) {
                    const float cb = sample(components[1], x, y) - 128, cr = sample(components[2], x, y) - 128;
                    px[0] = toByte(cr * 1.402f + Y);
                    px[1] = toByte((cb * -0.344136f + Y) + cr * -0.714136f);
                    px[2] = toByte(cb * 1.772f + Y);
                } else {
                    px[0] = px[1] = px[2] = toByte(Y);
                }
            }
        return out;
    }
};

}  // namespace

int extend(int v, int n) {
    if (n <= 0) return 0;
    return v < (1 << (n - 1)) ? v - (1 << n) + 1 : v;
}

JPEGImage decode(std::span<const std::uint8_t> b) {
    if (b.size() < 5 || b[0] != 0xFF || b[1] != 0xD8) throw DecodeError("Not a JPEG file");
    if (b.size() == 5) throw DecodeError("JPEG without image data");
    JpegState state;
    state.data = b;
    for (auto& table : state.quant) table.fill(1.0f);
    for (int x = 0; x < 8; ++x)
        for (int u = 0; u < 8; ++u)
            state.cosines[std::size_t(x * 8 + u)] =
                u == 0 ? 0.70710677f : float(std::cos((2 * x + 1) * u * std::numbers::pi / 16));

    for (std::size_t pos = 2;;) {
        if (b[pos] != 0xFF) {
            ++pos;
        } else {
            const int marker = b[pos + 1];
            if (marker == 0xFF) {
                ++pos;
            } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
                pos += 2;
            } else if (marker == 0xD9) {
                throw DecodeError("JPEG without image data");
            } else {
                const std::size_t end = pos + 2 + std::size_t(b[pos + 2] << 8 | b[pos + 3]);
                if (end > b.size()) throw DecodeError("Truncated JPEG");
                switch (marker) {
                    case 0xC0:
                    case 0xC1: state.frame(pos); break;
                    case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
                    case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
                        throw DecodeError("Only baseline JPEG is supported");
                    case 0xC4: state.huffmanTables(pos, end); break;
                    case 0xDB: state.quantTables(pos, end); break;
                    case 0xDD: state.restartInterval = state.be16(pos + 4); break;
                    case 0xDA: return state.scan(pos, end);
                    default: break;
                }
                pos = end;
            }
        }
        // Every step leaves at least four bytes ahead, so the marker and
        // its length above are always inside the data.
        if (b.size() - std::min(pos, b.size()) < 4) throw DecodeError("JPEG without image data");
    }
}

}  // namespace zorva::JPEGDecoder
