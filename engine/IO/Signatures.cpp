#include "engine/IO/Signatures.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/Base64.h"
#include "engine/IO/Ed25519.h"
#include "engine/IO/Sha256.h"
#include "engine/Math/Json.h"
#include "engine/Math/PathSupport.h"
#include "engine/Model/Document.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorva::FileSignature {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Erases a secret where the compiler may not drop the stores.
template <class Container>
void wipe(Container& c) {
    volatile auto* p = reinterpret_cast<volatile std::uint8_t*>(c.data());
    for (std::size_t i = 0; i < c.size() * sizeof(c[0]); ++i) p[i] = 0;
}

std::optional<Bytes> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes b((std::istreambuf_iterator<char>(f)), {});
    if (f.bad()) return std::nullopt;
    return b;
}

std::span<const std::uint8_t> asBytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

[[noreturn]] void failErrno(const std::string& what, const fs::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " \"" + path.string() + "\"");
}

// Replaces `path` with `bytes` so that the file is owner-only from the first
// byte: mkostemp creates the temporary file with O_CREAT | O_EXCL and mode
// 0600 in the target's own folder, and rename keeps that mode. Nothing passes
// through a shared temporary folder, and no window exists in which another
// account could open the file.
void writePrivateFile(const fs::path& path, std::string_view bytes) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    std::string temp = (folder / name).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) failErrno("Cannot create a file next to", path);
    try {
        if (::fchmod(fd, 0600) != 0) failErrno("Cannot set the permissions of", path);
        while (!bytes.empty()) {
            ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                failErrno("Cannot write", path);
            }
            bytes.remove_prefix(std::size_t(n));
        }
        if (::fsync(fd) != 0) failErrno("Cannot flush", path);
        int closed = ::close(fd);
        fd = -1;
        if (closed != 0) failErrno("Cannot write", path);
        if (::rename(temp.c_str(), path.c_str()) != 0) failErrno("Cannot replace", path);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
}

std::optional<std::string> text(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(v->get_string());
}

std::optional<std::uint64_t> count(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v) return std::nullopt;
    if (v->is_uint64()) return v->get_uint64();
    if (v->is_int64() && v->get_int64() >= 0) return std::uint64_t(v->get_int64());
    if (v->is_double()) {
        double d = v->get_double();
        if (d >= 0 && d < 18446744073709551616.0 && d == double(std::uint64_t(d))) return std::uint64_t(d);
    }
    return std::nullopt;
}

// Record and key files are pretty JSON with sorted keys and "/" written as
// "\/" (Base64 texts are full of slashes): every build must produce the
// same bytes for the same record. Readers take either form.
std::string writeSignatureJson(const boost::json::object& o) {
    return Json::write(o, {.pretty = true, .sortKeys = true, .escapeSlashes = true});
}

std::optional<boost::json::object> parseObject(std::string_view textIn) {
    try {
        boost::json::value v = Json::parse(textIn);
        if (!v.is_object()) return std::nullopt;
        return v.get_object();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Ed25519::Seed> seedOf(const Key& key) {
    auto bytes = Base64::decode(key.seed);
    if (!bytes || bytes->size() != 32) {
        if (bytes) wipe(*bytes);
        return std::nullopt;
    }
    Ed25519::Seed seed;
    std::copy(bytes->begin(), bytes->end(), seed.begin());
    wipe(*bytes);
    return seed;
}

}  // namespace

fs::path defaultKeyPath() {
    auto folder = PathSupport::applicationDataFolder();
    if (!folder) throw SignatureError("Cannot find your home folder to keep the signing key in.");
    return *folder / "signing-key.json";
}

std::string isoTime(Clock::time_point time) {
    std::time_t t = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

Key newKey(std::string signer, Clock::time_point now) {
    Ed25519::Seed seed = Ed25519::generateSeed();
    Key key{std::move(signer), Base64::encode(seed), Base64::encode(Ed25519::publicKey(seed)), isoTime(now)};
    wipe(seed);
    return key;
}

void saveKey(const Key& key, const fs::path& path) {
    fs::path folder = path.parent_path();
    if (!folder.empty()) {
        if (folder.has_parent_path()) fs::create_directories(folder.parent_path());
        // The key's own folder is owner-only as well.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) failErrno("Cannot create the folder", folder);
    }
    std::string body = encode(key);
    writePrivateFile(path, body);
    wipe(body);
}

Key loadKey(const fs::path& path) {
    auto bytes = readFile(path);
    std::optional<Key> key;
    if (bytes) {
        key = decodeKey(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        wipe(*bytes);
    }
    if (!key) throw SignatureError("No signing key at " + path.string() + " (create one with SIGNKEY).");
    return *key;
}

std::string message(const Record& r) {
    std::string m;
    for (const std::string& field : {r.format, r.algorithm, r.file, std::to_string(r.size), r.sha256, r.signer, r.publicKey}) {
        m += field;
        m += '\n';
    }
    m += r.signedAt;  // no line feed after the last field
    return m;
}

Record sign(std::span<const std::uint8_t> bytes, std::string name, const Key& key, Clock::time_point now) {
    auto seed = seedOf(key);
    if (!seed) throw SignatureError("The signing key is damaged.");
    Record r;
    r.file = std::move(name);
    r.size = bytes.size();
    r.sha256 = SHA256::hex(bytes);
    r.signer = key.signer;
    // Derived from the seed: a key file whose publicKey text was edited still
    // yields records that verify.
    r.publicKey = Base64::encode(Ed25519::publicKey(*seed));
    r.signedAt = isoTime(now);
    r.signature = Base64::encode(Ed25519::sign(asBytes(message(r)), *seed));
    wipe(*seed);
    return r;
}

Record signFile(const fs::path& file, const Key& key) {
    auto bytes = readFile(file);
    if (!bytes) throw SignatureError("Cannot read " + file.string());
    Record r = sign(*bytes, file.filename().string(), key, Clock::now());
    AtomicWrite::writeFile(signaturePath(file), encode(r));
    return r;
}

Status verify(std::span<const std::uint8_t> bytes, const Record& record, const std::set<std::string>& trustedKeys) {
    auto signature = Base64::decode(record.signature);
    auto publicKey = Base64::decode(record.publicKey);
    if (!signature || !publicKey) return {Status::Kind::invalid};
    if (!Ed25519::verify(asBytes(message(record)), *signature, *publicKey)) return {Status::Kind::invalid};
    if (bytes.size() != record.size) return {Status::Kind::modified};
    if (SHA256::hex(bytes) != record.sha256) return {Status::Kind::modified};
    return {Status::Kind::valid, record.signer, trustedKeys.count(record.publicKey) > 0};
}

std::pair<Status, std::optional<Record>> verifyFile(const fs::path& file, const std::set<std::string>& trustedKeys) {
    auto sigBytes = readFile(signaturePath(file));
    std::optional<Record> record;
    if (sigBytes) record = decodeRecord(std::string_view(reinterpret_cast<const char*>(sigBytes->data()), sigBytes->size()));
    if (!record) return {Status{Status::Kind::missing}, std::nullopt};
    auto bytes = readFile(file);
    if (!bytes) return {Status{Status::Kind::modified}, record};
    return {verify(*bytes, *record, trustedKeys), record};
}

fs::path signaturePath(const fs::path& file) {
    fs::path p = file;
    p += ".sig";
    return p;
}

std::set<std::string> trusted(const ZorvaDocument& document) {
    std::set<std::string> keys;
    std::string list = document.variable("TRUSTEDSIGNERS").value_or("");
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string_view piece = std::string_view(list).substr(at, end - at);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty()) keys.emplace(piece);
        at = end + 1;
    }
    return keys;
}

std::string encode(const Record& r) {
    boost::json::object o;
    o["format"] = r.format;
    o["algorithm"] = r.algorithm;
    o["file"] = r.file;
    o["size"] = r.size;
    o["sha256"] = r.sha256;
    o["signer"] = r.signer;
    o["publicKey"] = r.publicKey;
    o["signedAt"] = r.signedAt;
    o["signature"] = r.signature;
    return writeSignatureJson(o);
}

std::optional<Record> decodeRecord(std::string_view textIn) {
    auto o = parseObject(textIn);
    if (!o) return std::nullopt;
    auto format = text(*o, "format"), algorithm = text(*o, "algorithm"), file = text(*o, "file"), sha = text(*o, "sha256"),
         signer = text(*o, "signer"), publicKey = text(*o, "publicKey"), signedAt = text(*o, "signedAt"),
         signature = text(*o, "signature");
    auto size = count(*o, "size");
    if (!format || !algorithm || !file || !size || !sha || !signer || !publicKey || !signedAt || !signature) return std::nullopt;
    return Record{*format, *algorithm, *file, *size, *sha, *signer, *publicKey, *signedAt, *signature};
}

std::string encode(const Key& key) {
    boost::json::object o;
    o["signer"] = key.signer;
    o["seed"] = key.seed;
    o["publicKey"] = key.publicKey;
    o["created"] = key.created;
    return writeSignatureJson(o);
}

std::optional<Key> decodeKey(std::string_view textIn) {
    auto o = parseObject(textIn);
    if (!o) return std::nullopt;
    auto signer = text(*o, "signer"), seed = text(*o, "seed"), publicKey = text(*o, "publicKey"), created = text(*o, "created");
    if (!signer || !seed || !publicKey || !created) return std::nullopt;
    return Key{*signer, *seed, *publicKey, *created};
}

}  // namespace zorva::FileSignature
