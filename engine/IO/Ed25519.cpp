// Ed25519 in the compact public-domain layout ("TweetNaCl").
//
// Field elements of GF(2^255 − 19) are 16 signed 64-bit limbs of 16 bits
// each (limb i weighs 2^(16·i)); limbs may exceed 16 bits or go negative
// between carry passes, and a product folds limbs 16..30 back with 38 because
// 2^256 ≡ 38 (mod p). Points are extended twisted Edwards coordinates
// (X : Y : Z : T) with x = X/Z, y = Y/Z, T = XY/Z, added with the unified
// formula, so doubling is adding a point to itself. Scalar multiplication is
// a Montgomery-style ladder that walks all 256 bits and swaps by masks, so its
// time and memory access do not depend on the secret scalar.
//
// Simplicity is chosen over speed: no precomputed tables, about 4 ms per
// signature in an optimised build, ample for signing files and checking
// downloads.
//
// Verification is stricter than the bare group equation [S]B = R + [h]A: it
// refuses non-canonical encodings of A (y ≥ p, or x = 0 with the sign bit
// set), public keys of small order (8·A is the neutral element, which lets
// one signature verify for many messages), and S ≥ L (malleable
// signatures), as OpenSSL does.

#include "engine/IO/Ed25519.h"

#include "engine/IO/Sha512.h"

#include <cerrno>
#include <stdexcept>

#include <sys/random.h>

namespace zorva::Ed25519 {
namespace {

using Field = std::array<std::int64_t, 16>;
using Point = std::array<Field, 4>;

constexpr Field gf0{};
constexpr Field gf1{1};
constexpr Field D = {0x78a3, 0x1359, 0x4dca, 0x75eb, 0xd8ab, 0x4141, 0x0a4d, 0x0070,
                     0xe898, 0x7779, 0x4079, 0x8cc7, 0xfe73, 0x2b6f, 0x6cee, 0x5203};
constexpr Field D2 = {0xf159, 0x26b2, 0x9b94, 0xebd6, 0xb156, 0x8283, 0x149a, 0x00e0,
                      0xd130, 0xeef3, 0x80f2, 0x198e, 0xfce7, 0x56df, 0xd9dc, 0x2406};
constexpr Field X = {0xd51a, 0x8f25, 0x2d60, 0xc956, 0xa7b2, 0x9525, 0xc760, 0x692c,
                     0xdc5c, 0xfdd6, 0xe231, 0xc0a4, 0x53fe, 0xcd6e, 0x36d3, 0x2169};
constexpr Field Y = {0x6658, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666,
                     0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666};
constexpr Field I = {0xa0b0, 0x4a0e, 0x1b27, 0xc4ee, 0xe478, 0xad2f, 0x1806, 0x2f43,
                     0xd7a7, 0x3dfb, 0x0099, 0x2b4d, 0xdf0b, 0x4fc1, 0x2480, 0x2b83};
// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr std::array<std::int64_t, 32> L = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                            0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                            0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

using Bytes32 = std::array<std::uint8_t, 32>;

// Erases secrets where the compiler may not drop the stores.
void wipe(void* p, std::size_t n) {
    volatile auto* v = static_cast<volatile std::uint8_t*>(p);
    while (n--) *v++ = 0;
}

// 0 when equal; examines every byte whatever the data.
int differ32(const std::uint8_t* a, const std::uint8_t* b) {
    unsigned d = 0;
    for (int i = 0; i < 32; ++i) d |= unsigned(a[i] ^ b[i]);
    return int((1 & ((d - 1) >> 8)) - 1) & 1;
}

// ---- field arithmetic -------------------------------------------------------------------

void carry(Field& o) {
    for (int i = 0; i < 16; ++i) {
        o[i] += std::int64_t(1) << 16;
        std::int64_t c = o[i] >> 16;
        if (i < 15) o[i + 1] += c - 1;
        else o[0] += 38 * (c - 1);
        o[i] -= c * 65536;
    }
}

// Swaps p and q when b is 1, by masks only.
void sel(Field& p, Field& q, int b) {
    const std::int64_t mask = ~(std::int64_t(b) - 1);
    for (int i = 0; i < 16; ++i) {
        std::int64_t t = mask & (p[i] ^ q[i]);
        p[i] ^= t;
        q[i] ^= t;
    }
}

Bytes32 pack25519(const Field& n) {
    Field t = n, m{};
    carry(t);
    carry(t);
    carry(t);
    for (int j = 0; j < 2; ++j) {  // subtract p when t >= p, chosen by mask
        m[0] = t[0] - 0xffed;
        for (int i = 1; i < 15; ++i) {
            m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
            m[i - 1] &= 0xffff;
        }
        m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
        int b = int((m[15] >> 16) & 1);
        m[14] &= 0xffff;
        sel(t, m, 1 - b);
    }
    Bytes32 o;
    for (int i = 0; i < 16; ++i) {
        o[2 * i] = std::uint8_t(t[i] & 0xff);
        o[2 * i + 1] = std::uint8_t(t[i] >> 8);
    }
    return o;
}

bool differ(const Field& a, const Field& b) {
    Bytes32 c = pack25519(a), d = pack25519(b);
    return differ32(c.data(), d.data()) != 0;
}

int parity(const Field& a) { return pack25519(a)[0] & 1; }

Field unpack25519(const std::uint8_t* n) {
    Field o;
    for (int i = 0; i < 16; ++i) o[i] = n[2 * i] + (std::int64_t(n[2 * i + 1]) << 8);
    o[15] &= 0x7fff;
    return o;
}

Field A(const Field& a, const Field& b) {
    Field o;
    for (int i = 0; i < 16; ++i) o[i] = a[i] + b[i];
    return o;
}

Field Z(const Field& a, const Field& b) {
    Field o;
    for (int i = 0; i < 16; ++i) o[i] = a[i] - b[i];
    return o;
}

Field M(const Field& a, const Field& b) {
    std::array<std::int64_t, 31> t{};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) t[i + j] += a[i] * b[j];
    for (int i = 0; i < 15; ++i) t[i] += 38 * t[i + 16];
    Field o;
    for (int i = 0; i < 16; ++i) o[i] = t[i];
    carry(o);
    carry(o);
    return o;
}

Field S(const Field& a) { return M(a, a); }

// a^(p − 2) = 1/a.
Field inv(const Field& a) {
    Field c = a;
    for (int bit = 253; bit >= 0; --bit) {
        c = S(c);
        if (bit != 2 && bit != 4) c = M(c, a);
    }
    return c;
}

// a^((p − 5)/8), the step of the square root in decoding.
Field pow2523(const Field& a) {
    Field c = a;
    for (int bit = 250; bit >= 0; --bit) {
        c = S(c);
        if (bit != 1) c = M(c, a);
    }
    return c;
}

// ---- the group --------------------------------------------------------------------------

void add(Point& p, const Point& q) {
    Field a = M(Z(p[1], p[0]), Z(q[1], q[0]));
    Field b = M(A(p[0], p[1]), A(q[0], q[1]));
    Field c = M(M(p[3], q[3]), D2);
    Field d = M(p[2], q[2]);
    d = A(d, d);
    Field e = Z(b, a), f = Z(d, c), g = A(d, c), h = A(b, a);
    p[0] = M(e, f);
    p[1] = M(h, g);
    p[2] = M(g, f);
    p[3] = M(e, h);
}

void swapPoints(Point& p, Point& q, int b) {
    for (int i = 0; i < 4; ++i) sel(p[i], q[i], b);
}

Bytes32 pack(const Point& p) {
    Field zi = inv(p[2]);
    Bytes32 r = pack25519(M(p[1], zi));
    r[31] ^= std::uint8_t(parity(M(p[0], zi)) << 7);
    return r;
}

Point scalarmult(Point q, const std::uint8_t* s) {
    Point p = {gf0, gf1, gf1, gf0};
    for (int i = 255; i >= 0; --i) {
        int b = (s[i / 8] >> (i & 7)) & 1;
        swapPoints(p, q, b);
        add(q, p);
        add(p, p);
        swapPoints(p, q, b);
    }
    return p;
}

Point scalarbase(const std::uint8_t* s) { return scalarmult({X, Y, gf1, M(X, Y)}, s); }

// Decodes a point and negates it (verification needs −A). False when the
// bytes are not the canonical encoding of a curve point.
bool unpackneg(Point& r, const std::uint8_t* p) {
    r[2] = gf1;
    r[1] = unpack25519(p);
    Bytes32 y = pack25519(r[1]);
    y[31] |= p[31] & 0x80;
    if (differ32(y.data(), p) != 0) return false;  // y was p or more

    Field num = S(r[1]);
    Field den = M(num, D);
    num = Z(num, r[2]);
    den = A(r[2], den);
    Field den2 = S(den), den4 = S(den2), den6 = M(den4, den2);
    Field t = M(M(den6, num), den);
    t = pow2523(t);
    t = M(M(M(t, num), den), den);
    r[0] = M(t, den);
    if (differ(M(S(r[0]), den), num)) r[0] = M(r[0], I);
    if (differ(M(S(r[0]), den), num)) return false;
    const int sign = p[31] >> 7;
    if (sign == 1 && !differ(r[0], gf0)) return false;  // x = 0 has no negative
    if (parity(r[0]) == sign) r[0] = Z(gf0, r[0]);
    r[3] = M(r[0], r[1]);
    return true;
}

bool hasSmallOrder(Point p) {
    add(p, p);
    add(p, p);
    add(p, p);
    static constexpr Bytes32 neutral = {1};
    Bytes32 e = pack(p);
    return differ32(e.data(), neutral.data()) == 0;
}

// ---- scalars modulo L -------------------------------------------------------------------

// x: 64 signed base-256 digits of a value below 2^512 (or a sum of products
// of bytes); r: x mod L as 32 bytes.
Bytes32 modL(std::array<std::int64_t, 64>& x) {
    for (int i = 63; i >= 32; --i) {
        std::int64_t c = 0;
        int j;
        for (j = i - 32; j < i - 12; ++j) {
            x[j] += c - 16 * x[i] * L[j - (i - 32)];
            c = (x[j] + 128) >> 8;
            x[j] -= c * 256;
        }
        x[j] += c;
        x[i] = 0;
    }
    std::int64_t c = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += c - (x[31] >> 4) * L[j];
        c = x[j] >> 8;
        x[j] &= 255;
    }
    for (int j = 0; j < 32; ++j) x[j] -= c * L[j];
    Bytes32 r;
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        r[i] = std::uint8_t(x[i] & 255);
    }
    return r;
}

Bytes32 reduce(const SHA512::Digest& h) {
    std::array<std::int64_t, 64> x;
    for (int i = 0; i < 64; ++i) x[i] = h[i];
    return modL(x);
}

// S < L, compared from the most significant byte down (S is public).
bool isCanonicalScalar(const std::uint8_t* s) {
    for (int i = 31; i >= 0; --i) {
        if (s[i] < L[i]) return true;
        if (s[i] > L[i]) return false;
    }
    return false;  // S == L
}

// SHA-512 of the seed, clamped: bytes 0..31 are the secret scalar a, 32..63
// the prefix that makes nonces.
SHA512::Digest expand(const Seed& seed) {
    SHA512::Digest d = SHA512::hash(seed);
    d[0] &= 248;
    d[31] &= 63;
    d[31] |= 64;
    return d;
}

}  // namespace

Seed generateSeed() {
    Seed seed;
    std::size_t got = 0;
    while (got < seed.size()) {
        ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("The system's random source is unavailable.");
        }
        got += std::size_t(n);
    }
    return seed;
}

PublicKey publicKey(const Seed& seed) {
    SHA512::Digest d = expand(seed);
    PublicKey pk = pack(scalarbase(d.data()));
    wipe(d.data(), d.size());
    return pk;
}

Signature sign(std::span<const std::uint8_t> message, const Seed& seed) {
    SHA512::Digest d = expand(seed);
    const Bytes32 a = pack(scalarbase(d.data()));

    SHA512::Digest nonce = SHA512::Hasher().update(std::span(d).subspan(32)).update(message).finish();
    Bytes32 r = reduce(nonce);
    Signature sig;
    Bytes32 R = pack(scalarbase(r.data()));
    std::copy(R.begin(), R.end(), sig.begin());

    Bytes32 h = reduce(SHA512::Hasher().update(R).update(a).update(message).finish());
    std::array<std::int64_t, 64> x{};
    for (int i = 0; i < 32; ++i) x[i] = r[i];
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) x[i + j] += std::int64_t(h[i]) * d[j];
    Bytes32 s = modL(x);
    std::copy(s.begin(), s.end(), sig.begin() + 32);

    wipe(d.data(), d.size());
    wipe(nonce.data(), nonce.size());
    wipe(r.data(), r.size());
    wipe(x.data(), sizeof x);
    return sig;
}

bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> publicKey) {
    if (signature.size() != 64 || publicKey.size() != 32) return false;
    Point q;
    if (!unpackneg(q, publicKey.data())) return false;
    if (hasSmallOrder(q)) return false;
    if (!isCanonicalScalar(signature.data() + 32)) return false;

    Bytes32 h = reduce(SHA512::Hasher().update(signature.first(32)).update(publicKey).update(message).finish());
    Point p = scalarmult(q, h.data());
    add(p, scalarbase(signature.data() + 32));
    Bytes32 t = pack(p);
    return differ32(signature.data(), t.data()) == 0;
}

}  // namespace zorva::Ed25519
