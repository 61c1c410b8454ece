#include "engine/IO/Ed25519.h"
#include "engine/IO/Sha256.h"
#include "engine/IO/Sha512.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#if ZORVA_TEST_OPENSSL
#include <openssl/evp.h>
#include <openssl/sha.h>
#endif

namespace zorva::testing {
namespace {

Bytes unhex(std::string_view h) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(std::uint8_t(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}

template <class Container>
std::string hexOf(const Container& c) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : c) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

Ed25519::Seed seedOf(const Bytes& b) {
    Ed25519::Seed s;
    std::copy(b.begin(), b.end(), s.begin());
    return s;
}

// ---- SHA-512 and SHA-256 ----------------------------------------------------------------

TEST(Sha512Test, StandardExamples) {
    EXPECT_EQ(hexOf(SHA512::hash({})),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    EXPECT_EQ(hexOf(SHA512::hash(bytes("abc"))),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(hexOf(SHA512::hash(bytes("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"))),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
    EXPECT_EQ(hexOf(SHA256::hash({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(SHA256::hex(bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha512Test, PiecesHashLikeTheWhole) {
    Bytes data = randomBytes(1000, 4);
    for (std::size_t cut : {0, 1, 111, 112, 127, 128, 129, 500, 1000}) {
        auto whole = SHA512::hash(data);
        auto pieces = SHA512::Hasher().update(std::span(data).first(cut)).update(std::span(data).subspan(cut)).finish();
        EXPECT_EQ(pieces, whole) << cut;
    }
}

TEST(Sha512Test, AgreesWithOpenSSLAcrossBlockBoundaries) {
#if ZORVA_TEST_OPENSSL
    // Every length up to three blocks, which covers 111, 112 and 128 bytes
    // where the padding spills into a second block.
    Bytes data = randomBytes(400, 5);
    for (std::size_t n = 0; n <= 400; ++n) {
        std::array<std::uint8_t, 64> d512;
        std::array<std::uint8_t, 32> d256;
        ::SHA512(data.data(), n, d512.data());
        ::SHA256(data.data(), n, d256.data());
        EXPECT_EQ(SHA512::hash(std::span(data).first(n)), d512) << n;
        EXPECT_EQ(SHA256::hash(std::span(data).first(n)), d256) << n;
    }
#else
    GTEST_SKIP() << "OpenSSL not available";
#endif
}

// ---- Ed25519 ----------------------------------------------------------------------------

struct Vector {
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032 §7.1, tests 1 to 3.
const Vector kRfcVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
};

TEST(Ed25519Test, ReproducesRfc8032Vectors) {
    for (const auto& v : kRfcVectors) {
        auto seed = seedOf(unhex(v.seed));
        Bytes message = unhex(v.message);
        EXPECT_EQ(hexOf(Ed25519::publicKey(seed)), v.publicKey);
        auto sig = Ed25519::sign(message, seed);
        EXPECT_EQ(hexOf(sig), v.signature);
        EXPECT_TRUE(Ed25519::verify(message, unhex(v.signature), unhex(v.publicKey)));
        EXPECT_EQ(Ed25519::sign(message, seed), sig);  // deterministic
    }
}

TEST(Ed25519Test, AnyChangedBitFailsVerification) {
    auto seed = seedOf(unhex(kRfcVectors[2].seed));
    Bytes message = bytes("plan.pdf signed by the architect");
    auto sigArray = Ed25519::sign(message, seed);
    auto pkArray = Ed25519::publicKey(seed);
    const Bytes sig(sigArray.begin(), sigArray.end()), pk(pkArray.begin(), pkArray.end());
    ASSERT_TRUE(Ed25519::verify(message, sig, pk));
    // A spread of bit positions in each part keeps the test quick.
    for (std::size_t bit = 0; bit < message.size() * 8; bit += 37) {
        Bytes m = message;
        m[bit / 8] ^= std::uint8_t(1 << bit % 8);
        EXPECT_FALSE(Ed25519::verify(m, sig, pk)) << "message bit " << bit;
    }
    for (std::size_t bit = 0; bit < 512; bit += 29) {
        Bytes s = sig;
        s[bit / 8] ^= std::uint8_t(1 << bit % 8);
        EXPECT_FALSE(Ed25519::verify(message, s, pk)) << "signature bit " << bit;
    }
    for (std::size_t bit = 0; bit < 256; bit += 23) {
        Bytes k = pk;
        k[bit / 8] ^= std::uint8_t(1 << bit % 8);
        EXPECT_FALSE(Ed25519::verify(message, sig, k)) << "key bit " << bit;
    }
}

TEST(Ed25519Test, RefusesMalformedInput) {
    Bytes message = unhex("72"), sig = unhex(kRfcVectors[1].signature), pk = unhex(kRfcVectors[1].publicKey);
    EXPECT_FALSE(Ed25519::verify(message, std::span(sig).first(63), pk));
    EXPECT_FALSE(Ed25519::verify(message, sig, std::span(pk).first(31)));
    Bytes notAPoint(32, 0);
    notAPoint[0] = 2;  // y = 2: (y² − 1)/(d·y² + 1) has no square root
    EXPECT_FALSE(Ed25519::verify(message, sig, notAPoint));

    // S + L satisfies the group equation as S does, but is not canonical.
    static const std::array<int, 32> L = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                          0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
    Bytes big = sig;
    int carry = 0;
    for (int i = 0; i < 32; ++i) {
        int v = big[32 + i] + L[i] + carry;
        big[32 + i] = std::uint8_t(v);
        carry = v >> 8;
    }
    EXPECT_FALSE(Ed25519::verify(message, big, pk));
}

TEST(Ed25519Test, RefusesSmallOrderPublicKeys) {
    // With A of small order and R the neutral element, S = 0 satisfies
    // [S]B = R + [h]A for every message whose h is a multiple of A's order.
    Bytes neutral(32, 0);
    neutral[0] = 1;
    Bytes orderTwo(32, 0xFF);  // y = −1
    orderTwo[0] = 0xEC;
    orderTwo[31] = 0x7F;
    Bytes forged = neutral;
    forged.resize(64, 0);
    for (const Bytes& key : {neutral, orderTwo})
        for (const char* m : {"pay 100", "pay 1000000", "anything"}) EXPECT_FALSE(Ed25519::verify(bytes(m), forged, key)) << m;
    // Non-canonical encodings: y = p (reads as 0 after reduction) and x = 0 with the sign bit set.
    Bytes yIsP(32, 0xFF);
    yIsP[0] = 0xED;
    yIsP[31] = 0x7F;
    Bytes negativeZero = neutral;
    negativeZero[31] |= 0x80;
    EXPECT_FALSE(Ed25519::verify(bytes("m"), forged, yIsP));
    EXPECT_FALSE(Ed25519::verify(bytes("m"), forged, negativeZero));
}

TEST(Ed25519Test, SeedsAreRandom) {
    auto a = Ed25519::generateSeed(), b = Ed25519::generateSeed();
    EXPECT_NE(a, b);
    auto message = bytes("fresh key");
    auto pk = Ed25519::publicKey(a);
    EXPECT_TRUE(Ed25519::verify(message, Ed25519::sign(message, a), pk));
}

#if ZORVA_TEST_OPENSSL
struct OpenSSLKey {
    EVP_PKEY* key = nullptr;
    ~OpenSSLKey() { EVP_PKEY_free(key); }
};

Bytes opensslSign(const Ed25519::Seed& seed, const Bytes& message, Bytes& publicKey) {
    OpenSSLKey k{EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size())};
    std::size_t n = 32;
    publicKey.resize(32);
    EVP_PKEY_get_raw_public_key(k.key, publicKey.data(), &n);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Bytes sig(64);
    std::size_t len = 64;
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, k.key);
    EVP_DigestSign(ctx, sig.data(), &len, message.data(), message.size());
    EVP_MD_CTX_free(ctx);
    return sig;
}

bool opensslVerify(const Bytes& publicKey, const Bytes& message, const Bytes& sig) {
    OpenSSLKey k{EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size())};
    if (!k.key) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k.key) == 1 &&
              EVP_DigestVerify(ctx, sig.data(), sig.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}
#endif

TEST(Ed25519Test, AgreesWithOpenSSL) {
#if ZORVA_TEST_OPENSSL
    for (const auto& v : kRfcVectors) {  // the vectors as transcribed here, checked independently
        Bytes pk;
        EXPECT_EQ(hexOf(opensslSign(seedOf(unhex(v.seed)), unhex(v.message), pk)), v.signature);
    }
    std::mt19937 rng(2024);
    for (int round = 0; round < 6; ++round) {
        auto seed = seedOf(randomBytes(32, rng()));
        Bytes message = randomBytes(rng() % 300, rng());
        Bytes theirKey;
        Bytes theirs = opensslSign(seed, message, theirKey);
        auto ourKey = Ed25519::publicKey(seed);
        auto ours = Ed25519::sign(message, seed);
        EXPECT_EQ(Bytes(ourKey.begin(), ourKey.end()), theirKey);
        EXPECT_EQ(Bytes(ours.begin(), ours.end()), theirs);
        EXPECT_TRUE(Ed25519::verify(message, theirs, theirKey));
        EXPECT_TRUE(opensslVerify(theirKey, message, Bytes(ours.begin(), ours.end())));
        // Both refuse the non-canonical S + L form of the same signature.
        Bytes tampered = theirs;
        tampered[63] = std::uint8_t(tampered[63] + 0x10);
        EXPECT_FALSE(Ed25519::verify(message, tampered, theirKey));
        EXPECT_FALSE(opensslVerify(theirKey, message, tampered));
    }
#else
    GTEST_SKIP() << "OpenSSL not available";
#endif
}

}  // namespace
}  // namespace zorva::testing
