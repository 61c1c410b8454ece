#pragma once
// Detached file signatures: any file signed with the user's Ed25519 key into
// a JSON record "<file>.sig" beside it, and checked against that record and
// the drawing's trusted signers (the TRUSTEDSIGNERS variable, Base64 public
// keys separated by ";").

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

struct ZorvaDocument;

namespace FileSignature {

using Clock = std::chrono::system_clock;

// The user's signing key, as stored in the key file. Texts: the seed and the
// public key in standard Base64, `created` as ISO 8601 UTC ("2025-03-01T09:30:00Z").
struct Key {
    std::string signer;
    std::string seed;
    std::string publicKey;
    std::string created;

    bool operator==(const Key&) const = default;
};

// A detached signature record, stored as "<file>.sig".
struct Record {
    std::string format = "zorva-signature-1";
    std::string algorithm = "Ed25519";
    std::string file;  // the signed file's name at signing time
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::string signer;
    std::string publicKey;  // Base64
    std::string signedAt;  // ISO 8601 UTC
    std::string signature;  // Base64 of the Ed25519 signature of message()

    bool operator==(const Record&) const = default;
};

struct Status {
    enum class Kind {
        valid,     // the signature holds and the file is unchanged
        modified,  // the signature holds but the file differs or cannot be read
        invalid,   // the signature or its key cannot be decoded, or it does not hold
        missing,   // no readable, decodable "<file>.sig"
    };
    Kind kind = Kind::missing;
    std::string signer;    // valid only: the record's signer
    bool trusted = false;  // valid only: the record's key is among the trusted keys

    bool operator==(const Status&) const = default;
};

class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<data folder>/Velquara Zorva Tool/signing-key.json", the data folder being
// XDG_DATA_HOME or else ~/.local/share. Never a shared temporary folder:
// throws SignatureError when there is no home folder.
std::filesystem::path defaultKeyPath();

// A fresh key for `signer`, created at `now`.
Key newKey(std::string signer, Clock::time_point now);

// Writes the key file, readable and writable by its owner only from the
// moment it exists; missing folders are created (the key's own folder
// owner-only). Throws std::system_error / std::filesystem::filesystem_error.
void saveKey(const Key& key, const std::filesystem::path& path);

// Throws SignatureError "No signing key at <path> (create one with SIGNKEY)."
Key loadKey(const std::filesystem::path& path);

// The bytes that are signed: format, algorithm, file, size, sha256, signer,
// publicKey and signedAt, joined by line feeds.
std::string message(const Record& record);

// Signs bytes under a file name. Throws SignatureError "The signing key is damaged."
Record sign(std::span<const std::uint8_t> bytes, std::string name, const Key& key, Clock::time_point now);

// Signs a file now and writes its record beside it. Throws SignatureError
// "Cannot read <path>", or the file system's error when the record cannot be written.
Record signFile(const std::filesystem::path& file, const Key& key);

Status verify(std::span<const std::uint8_t> bytes, const Record& record, const std::set<std::string>& trusted);

std::pair<Status, std::optional<Record>> verifyFile(const std::filesystem::path& file, const std::set<std::string>& trusted);

// "<file>.sig".
std::filesystem::path signaturePath(const std::filesystem::path& file);

// The trusted public keys of a drawing: TRUSTEDSIGNERS split at ";", trimmed
// of spaces and tabs, empty pieces dropped.
std::set<std::string> trusted(const ZorvaDocument& document);

// Record and key files as JSON text (pretty, keys sorted, "/" written as
// "\/"), and back; the readers take slashes in either form and are absent
// for text that is not such a file.
std::string encode(const Record& record);
std::optional<Record> decodeRecord(std::string_view text);
std::string encode(const Key& key);
std::optional<Key> decodeKey(std::string_view text);

// ISO 8601 UTC with whole seconds, "2025-03-01T09:30:00Z".
std::string isoTime(Clock::time_point time);

}  // namespace FileSignature
}  // namespace zorva
