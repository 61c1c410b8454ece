#include "engine/IO/SignatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/IO/Base64.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/Signatures.h"
#include "engine/Math/TextCase.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace zorva::SignatureCommands {

namespace fs = std::filesystem;
using FileSignature::SignatureError;

namespace {

// A signature record is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kLargestRecord = 1 << 20;

std::string fileName(const fs::path& location) { return location.filename().string(); }

// Where the key lives; the command fails when there is no home folder to keep it in.
fs::path keyLocation() {
    try {
        return FileSignature::defaultKeyPath();
    } catch (const SignatureError& e) {
        throw CommandError::invalid(e.what());
    }
}

std::optional<FileSignature::Key> existingKey(const fs::path& keyPath) {
    try {
        return FileSignature::loadKey(keyPath);
    } catch (const SignatureError&) {
        return std::nullopt;
    }
}

std::optional<FileSignature::Record> readRecord(const fs::path& location) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(location, ec);
    if (ec || size > kLargestRecord) return std::nullopt;
    std::ifstream in(location, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return FileSignature::decodeRecord(text);
}

bool blank(const std::optional<std::string>& answer) {
    return !answer || answer->find_first_not_of(" \"'") == std::string::npos;
}

Task<void> signKeyCommand(Editor& ed) {
    const fs::path keyPath = keyLocation();
    if (const std::optional<FileSignature::Key> key = existingKey(keyPath)) {
        const std::string signer = key->signer;
        const std::string publicKey = key->publicKey;
        Task<std::optional<std::string>> ask =
            ed.getKeyword("A signing key exists for " + signer + ". [Keep/New]", {"Keep", "New"}, "Keep");
        const std::optional<std::string> choice = co_await std::move(ask);
        if (choice != "New") {
            ed.print("Signer: " + signer + "\nPublic key: " + publicKey);
            co_return;
        }
    }
    const std::string author = ed.doc().info.author;
    const std::string defaultName = author.empty() ? "Architect" : author;
    Task<std::optional<std::string>> ask =
        PromptHelpers::getWord(ed, "Signer name <" + defaultName + ">", std::nullopt, {});
    const std::optional<std::string> typed = co_await std::move(ask);
    const std::string name = typed && !typed->empty() ? *typed : defaultName;

    const FileSignature::Key key = FileSignature::newKey(name, FileSignature::Clock::now());
    try {
        FileSignature::saveKey(key, keyPath);
    } catch (const std::exception& e) {
        throw CommandError::invalid(std::string("Cannot save the key: ") + e.what());
    }
    ed.print("New signing key for " + name + " saved to " + keyPath.string() + ".\nPublic key: " + key.publicKey);
}

Task<void> signFileCommand(Editor& ed) {
    std::string message = "Enter file to sign";
    if (ed.fileURL) message += " <" + fileName(fs::path(*ed.fileURL)) + ">";
    Task<std::optional<std::string>> ask = PromptHelpers::getWord(ed, message, std::nullopt, {});
    const std::optional<std::string> typed = co_await std::move(ask);

    // Enter signs the drawing's file as last saved, not the document in memory.
    std::optional<fs::path> location;
    if (!blank(typed)) location = IOCommands::resolve(ed, *typed);
    else if (ed.fileURL) location = fs::path(*ed.fileURL);
    if (!location) throw CommandError::invalid("A file name is required.");

    const fs::path keyPath = keyLocation();
    FileSignature::Key key;
    try {
        key = FileSignature::loadKey(keyPath);
    } catch (const SignatureError& e) {
        throw CommandError::invalid(e.what());
    }
    FileSignature::Record record;
    try {
        record = FileSignature::signFile(*location, key);
    } catch (const std::exception& e) {
        throw CommandError::invalid(e.what());
    }
    const std::string name = fileName(*location);
    ed.print("Signed " + name + " as " + record.signer + " (SHA-256 " + record.sha256.substr(0, 16) +
             "\u2026); signature in " + name + ".sig.");
}

Task<void> verifySignatureCommand(Editor& ed) {
    Task<fs::path> ask = IOCommands::path(ed, "Enter signed file");
    const fs::path location = co_await std::move(ask);
    const std::set<std::string> trusted = FileSignature::trusted(ed.doc());
    const auto [status, record] = FileSignature::verifyFile(location, trusted);

    const std::string name = fileName(location);
    const std::string signer = record ? record->signer : "the signer";
    const std::string signedAt = record ? record->signedAt : "?";
    using Kind = FileSignature::Status::Kind;
    switch (status.kind) {
    case Kind::valid:
        if (status.trusted)
            ed.print("Valid signature by " + signer + " on " + signedAt + " (trusted signer).");
        else
            ed.print("Valid signature by " + signer + " on " + signedAt +
                     " \u2014 the signer's key is not in TRUSTEDSIGNERS.");
        break;
    case Kind::modified: ed.print("MODIFIED: " + name + " changed after " + signer + " signed it on " + signedAt + "."); break;
    case Kind::invalid: ed.print("INVALID: the signature of " + name + " does not verify."); break;
    case Kind::missing: ed.print(name + " has no signature (" + name + ".sig not found)."); break;
    }
}

Task<void> trustSignerCommand(Editor& ed) {
    Task<std::optional<std::string>> ask = PromptHelpers::getWord(ed, "Enter public key or .sig file", std::nullopt, {});
    const std::optional<std::string> typed = co_await std::move(ask);
    if (!typed || typed->empty()) co_return;

    std::string key = *typed;
    if (TextCase::lower(*typed).ends_with(".sig")) {
        // Only the record's key is taken; its own signature is not examined.
        const std::optional<FileSignature::Record> record = readRecord(IOCommands::resolve(ed, *typed));
        if (!record) throw CommandError::invalid("Cannot read " + *typed + ".");
        key = record->publicKey;
    }
    const auto bytes = Base64::decode(key);
    if (!bytes || bytes->size() != 32) throw CommandError::invalid("Not an Ed25519 public key (32 bytes, base64).");

    std::set<std::string> keys = FileSignature::trusted(ed.doc());
    keys.insert(key);
    std::string joined;
    for (const std::string& k : keys) {  // a std::set iterates in ascending order
        if (!joined.empty()) joined += ';';
        joined += k;
    }
    ed.editDoc([&](ZorvaDocument& doc) { doc.setVariable("TRUSTEDSIGNERS", joined); });
    ed.print(std::to_string(keys.size()) + " trusted signer key(s).");
}

}  // namespace

std::vector<CommandDef> all() {
    return {
        CommandDef("SIGNKEY", {"SIGNINGKEY", "NEWSIGNKEY"}, "Collaborate",
                   "Creates (or shows) your Ed25519 signing key, kept in Application Support; prints the public key "
                   "others add to TRUSTEDSIGNERS.",
                   false, signKeyCommand),
        CommandDef("SIGNFILE", {"SIGNDOC", "DIGITALSIGN", "SIGN"}, "Collaborate",
                   "Signs a file (PDF, DWG, IFC, the drawing\u2026) with your key: writes a detached <file>.sig with "
                   "the signer, time, SHA-256 and Ed25519 signature.",
                   false, signFileCommand),
        CommandDef("VERIFYSIGNATURE", {"CHECKSIGNATURE", "SIGVERIFY"}, "Collaborate",
                   "Checks a file against its <file>.sig: valid signature, unchanged content, and whether the signer "
                   "is trusted (TRUSTEDSIGNERS).",
                   false, verifySignatureCommand),
        CommandDef("TRUSTSIGNER", {"TRUSTKEY", "TRUSTEDSIGNERS"}, "Collaborate",
                   "Adds a signer's public key (or the key of a .sig file) to the drawing's trusted signers.", true,
                   trustSignerCommand),
    };
}

}  // namespace zorva::SignatureCommands
