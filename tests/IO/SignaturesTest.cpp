#include "engine/IO/Base64.h"
#include "engine/IO/Signatures.h"
#include "engine/Model/Document.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;
using FileSignature::Record;
using FileSignature::Status;
using Kind = FileSignature::Status::Kind;

const auto kNow = FileSignature::Clock::from_time_t(1735725600);  // 2025-01-01T10:00:00Z

FileSignature::Key key(const std::string& signer = "Ada Architect") { return FileSignature::newKey(signer, kNow); }

// ---- Base64 -----------------------------------------------------------------------------

TEST(Base64Test, EncodesAndDecodesStrictly) {
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(Base64::encode(bytes(plain)), coded);
        EXPECT_EQ(Base64::decode(coded), bytes(plain));
    }
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm 9v", "Zm9v\n", "Zm=v", "Zg==Zg==", "Zm9-", "====", "Zm9v="})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
}

// ---- keys -------------------------------------------------------------------------------

TEST(SignaturesTest, NewKeyFields) {
    auto k = key();
    EXPECT_EQ(k.signer, "Ada Architect");
    EXPECT_EQ(k.created, "2025-01-01T10:00:00Z");
    EXPECT_EQ(Base64::decode(k.seed)->size(), 32u);
    EXPECT_EQ(Base64::decode(k.publicKey)->size(), 32u);
    EXPECT_NE(key().seed, k.seed);
}

TEST(SignaturesTest, KeyFileIsOwnerOnlyAndReadsBack) {
    ScratchDir dir;
    fs::path path = dir / "data" / "Velquara Zorva Tool" / "signing-key.json";
    auto k = key();
    FileSignature::saveKey(k, path);
    EXPECT_EQ(FileSignature::loadKey(path), k);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Replacing a key file that someone widened leaves it owner-only again.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    FileSignature::saveKey(key("Second"), path);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FileSignature::loadKey(path).signer, "Second");
    // Sorted keys, pretty printed.
    std::string textOnDisk = text(readFile(path));
    EXPECT_LT(textOnDisk.find("\"created\""), textOnDisk.find("\"publicKey\""));
    EXPECT_LT(textOnDisk.find("\"seed\""), textOnDisk.find("\"signer\""));
}

TEST(SignaturesTest, KeyFileFaults) {
    ScratchDir dir;
    const std::string missing = (dir / "none.json").string();
    EXPECT_THROW(
        try { FileSignature::loadKey(missing); } catch (const FileSignature::SignatureError& e) {
            EXPECT_EQ(std::string(e.what()), "No signing key at " + missing + " (create one with SIGNKEY).");
            throw;
        },
        FileSignature::SignatureError);
    writeFile(dir / "partial.json", bytes(R"({"signer":"A","seed":"AAAA","publicKey":"AAAA"})"));
    EXPECT_THROW(FileSignature::loadKey(dir / "partial.json"), FileSignature::SignatureError);

    auto damaged = key();
    for (const char* seed : {"not base64!", "AAAA"}) {
        damaged.seed = seed;
        try {
            FileSignature::sign(bytes("x"), "x", damaged, kNow);
            ADD_FAILURE() << seed;
        } catch (const FileSignature::SignatureError& e) {
            EXPECT_EQ(std::string(e.what()), "The signing key is damaged.");
        }
    }
}

TEST(SignaturesTest, DefaultKeyPathFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(FileSignature::defaultKeyPath(), fs::path("/srv/data/Velquara Zorva Tool/signing-key.json"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(FileSignature::defaultKeyPath(), fs::path(home) / ".local/share/Velquara Zorva Tool/signing-key.json");
    }
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

// ---- records ----------------------------------------------------------------------------

TEST(SignaturesTest, RecordFieldsAndMessage) {
    auto k = key();
    Record r = FileSignature::sign({}, "plan.pdf", k, kNow);
    EXPECT_EQ(r.format, "zorva-signature-1");
    EXPECT_EQ(r.algorithm, "Ed25519");
    EXPECT_EQ(r.size, 0u);
    EXPECT_EQ(r.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(r.signedAt, "2025-01-01T10:00:00Z");
    EXPECT_EQ(r.publicKey, k.publicKey);
    EXPECT_EQ(FileSignature::message(r), "zorva-signature-1\nEd25519\nplan.pdf\n0\n" + r.sha256 + "\nAda Architect\n" +
                                             r.publicKey + "\n2025-01-01T10:00:00Z");
    EXPECT_EQ(FileSignature::verify({}, r, {}), (Status{Kind::valid, "Ada Architect", false}));
    EXPECT_EQ(FileSignature::decodeRecord(FileSignature::encode(r)), r);
}

// Base64 texts are full of slashes; both files write them as "\/" so that
// every build produces the same bytes, and read either form.
TEST(SignaturesTest, FilesEscapeSlashesAndReadBothForms) {
    const FileSignature::Key k{"Ada/Bo", "ab/c+d==", "pk//x=", "2025-01-01T10:00:00Z"};
    const std::string keyText = FileSignature::encode(k);
    EXPECT_EQ(keyText, "{\n  \"created\": \"2025-01-01T10:00:00Z\",\n  \"publicKey\": \"pk\\/\\/x=\",\n"
                       "  \"seed\": \"ab\\/c+d==\",\n  \"signer\": \"Ada\\/Bo\"\n}");
    Record r = FileSignature::sign(bytes("abc"), "a.txt", key(), kNow);
    r.signature = "sig/na/ture==";
    const std::string recordText = FileSignature::encode(r);
    for (std::size_t at = recordText.find('/'); at != std::string::npos; at = recordText.find('/', at + 1))
        EXPECT_EQ(recordText[at - 1], '\\') << recordText;  // every slash escaped
    EXPECT_NE(recordText.find("\"signature\": \"sig\\/na\\/ture==\""), std::string::npos);
    auto plain = [](std::string text) {
        for (std::size_t at; (at = text.find("\\/")) != std::string::npos;) text.erase(at, 1);
        return text;
    };
    for (const std::string& text : {keyText, plain(keyText)}) EXPECT_EQ(FileSignature::decodeKey(text), k) << text;
    for (const std::string& text : {recordText, plain(recordText)})
        EXPECT_EQ(FileSignature::decodeRecord(text), r) << text;

    // The files on disk are those texts.
    ScratchDir dir;
    FileSignature::saveKey(k, dir / "key.json");
    EXPECT_EQ(readFile(dir / "key.json"), bytes(keyText));
    writeFile(dir / "plan.pdf", bytes("abc"));
    const Record signedRecord = FileSignature::signFile(dir / "plan.pdf", key());
    EXPECT_EQ(readFile(dir / "plan.pdf.sig"), bytes(FileSignature::encode(signedRecord)));
}

TEST(SignaturesTest, EditedPublicKeyInKeyFileStillSigns) {
    auto k = key();
    auto real = k.publicKey;
    k.publicKey = key().publicKey;
    Record r = FileSignature::sign(bytes("abc"), "a.txt", k, kNow);
    EXPECT_EQ(r.publicKey, real);
    EXPECT_EQ(FileSignature::verify(bytes("abc"), r, {}).kind, Kind::valid);
}

TEST(SignaturesTest, VerifyOutcomes) {
    auto k = key();
    const Bytes content = bytes("Ground floor plan, revision C");
    const Record good = FileSignature::sign(content, "plan.pdf", k, kNow);
    Bytes longer = content;
    longer.push_back('!');
    Bytes sameLength = content;
    sameLength[0] = 'g';
    Record editedDate = good;
    editedDate.signedAt = "2025-01-02T10:00:00Z";
    Record editedAndChanged = editedDate;
    Record notBase64 = good;
    notBase64.signature = "###";
    Record badKey = good;
    badKey.publicKey = "AAAA";
    Record otherSigner = good;
    otherSigner.publicKey = key().publicKey;

    struct Case {
        const char* what;
        Bytes bytes;
        Record record;
        Status status;
    };
    const Case cases[] = {
        {"untouched, untrusted", content, good, {Kind::valid, "Ada Architect", false}},
        {"one byte appended", longer, good, {Kind::modified}},
        {"same length, other bytes", sameLength, good, {Kind::modified}},
        {"record edited", content, editedDate, {Kind::invalid}},
        {"record edited and file changed", longer, editedAndChanged, {Kind::invalid}},
        {"signature not base64", content, notBase64, {Kind::invalid}},
        {"public key too short", content, badKey, {Kind::invalid}},
        {"key swapped", content, otherSigner, {Kind::invalid}},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSignature::verify(c.bytes, c.record, {}), c.status) << c.what;
    EXPECT_EQ(FileSignature::verify(content, good, {good.publicKey}), (Status{Kind::valid, "Ada Architect", true}));
    // Trust compares the exact text.
    std::string lower = good.publicKey;
    for (auto& ch : lower) ch = char(std::tolower(ch));
    EXPECT_FALSE(FileSignature::verify(content, good, {lower}).trusted);
}

TEST(SignaturesTest, SignAndVerifyFiles) {
    ScratchDir dir;
    auto k = key();
    fs::path file = dir / "plan.pdf";
    writeFile(file, bytes("%PDF-1.7 plan"));
    Record r = FileSignature::signFile(file, k);
    EXPECT_EQ(r.file, "plan.pdf");
    ASSERT_TRUE(fs::exists(dir / "plan.pdf.sig"));
    EXPECT_EQ(FileSignature::verifyFile(file, {k.publicKey}), std::make_pair(Status{Kind::valid, "Ada Architect", true}, std::optional(r)));

    // Renaming both keeps the check valid: the name inside is not compared.
    fs::rename(file, dir / "renamed.pdf");
    fs::rename(dir / "plan.pdf.sig", dir / "renamed.pdf.sig");
    EXPECT_EQ(FileSignature::verifyFile(dir / "renamed.pdf", {}).first.kind, Kind::valid);

    // The signed file gone: modified. The record gone or broken: missing.
    fs::rename(dir / "renamed.pdf.sig", dir / "gone.pdf.sig");
    EXPECT_EQ(FileSignature::verifyFile(dir / "gone.pdf", {}), std::make_pair(Status{Kind::modified}, std::optional(r)));
    EXPECT_EQ(FileSignature::verifyFile(dir / "renamed.pdf", {}), std::make_pair(Status{Kind::missing}, std::optional<Record>()));
    writeFile(dir / "renamed.pdf.sig", bytes("not json"));
    EXPECT_EQ(FileSignature::verifyFile(dir / "renamed.pdf", {}).first.kind, Kind::missing);
    std::string withoutSize = FileSignature::encode(r);
    withoutSize.erase(withoutSize.find("\"size\""), withoutSize.find("\"signature\"") - withoutSize.find("\"size\""));
    writeFile(dir / "renamed.pdf.sig", bytes(withoutSize));
    EXPECT_EQ(FileSignature::verifyFile(dir / "renamed.pdf", {}).first.kind, Kind::missing);

    // An unreadable file cannot be signed.
    try {
        FileSignature::signFile(dir / "absent.pdf", k);
        ADD_FAILURE() << "signed a missing file";
    } catch (const FileSignature::SignatureError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + (dir / "absent.pdf").string());
    }
}

TEST(SignaturesTest, TrustedSignersOfADocument) {
    ZorvaDocument doc;
    EXPECT_TRUE(FileSignature::trusted(doc).empty());
    doc.setVariable("TRUSTEDSIGNERS", "  keyA= ;; \tkeyB==\t;");
    EXPECT_EQ(FileSignature::trusted(doc), (std::set<std::string>{"keyA=", "keyB=="}));
}

}  // namespace
}  // namespace zorva::testing
