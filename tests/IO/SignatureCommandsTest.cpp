// The signature commands as a user meets them: typed lines in, the log, the
// key file, the ".sig" records and the drawing's trusted signers checked.
// The key lives in a scratch XDG_DATA_HOME, never in the real home folder.

#include "Commands/EditorTesting.h"
#include "IO/ArchiveTestSupport.h"

#include "engine/Commands/InputParser.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/Signatures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace zorva::testing {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SignatureCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }

    bool logHas(const Lines& lines, const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string trustedVariable() const { return ed->doc().variable("TRUSTEDSIGNERS").value_or(""); }

    ScratchDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    const fs::path keyPath = dir / "data" / "Velquara Zorva Tool" / "signing-key.json";
};

TEST_F(SignatureCommandsTest, RowsCloseTheImportExportGroup) {
    const std::vector<CommandDef> rows = IOCommands::all();
    ASSERT_GE(rows.size(), 4u);
    const std::vector<std::string> names{"SIGNKEY", "SIGNFILE", "VERIFYSIGNATURE", "TRUSTSIGNER"};
    for (std::size_t i = 0; i < 4; ++i) {
        const CommandDef& def = rows[rows.size() - 4 + i];
        EXPECT_EQ(def.name, names[i]);
        EXPECT_EQ(def.category, "Collaborate");
        EXPECT_EQ(def.modifies, def.name == "TRUSTSIGNER");
    }
    for (const char* alias : {"SIGNINGKEY", "NEWSIGNKEY", "SIGNDOC", "DIGITALSIGN", "SIGN", "CHECKSIGNATURE",
                              "SIGVERIFY", "TRUSTKEY", "TRUSTEDSIGNERS"})
        EXPECT_NE(registry.lookup(alias), nullptr) << alias;
}

TEST_F(SignatureCommandsTest, SignKeyCreatesKeepsAndReplaces) {
    // No key and Enter, in a drawing without an author: the signer is "Architect".
    Lines out = run("SIGNKEY");
    const FileSignature::Key first = FileSignature::loadKey(keyPath);
    EXPECT_EQ(first.signer, "Architect");
    EXPECT_TRUE(logHas(out, "New signing key for Architect saved to " + keyPath.string() +
                                ".\nPublic key: " + first.publicKey));
    struct stat st {};
    ASSERT_EQ(::stat(keyPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Keep (the default) shows the key and leaves the file byte for byte as it was.
    const Bytes before = readFile(keyPath);
    out = run("SIGNKEY");
    EXPECT_TRUE(logHas(out, "Signer: Architect\nPublic key: " + first.publicKey));
    EXPECT_EQ(readFile(keyPath), before);

    // New, with the drawing's author as the offered name.
    ed->editDoc([](ZorvaDocument& d) { d.info.author = "Ada Lovelace"; });
    out = run("SIGNKEY N");
    const FileSignature::Key second = FileSignature::loadKey(keyPath);
    EXPECT_EQ(second.signer, "Ada Lovelace");
    EXPECT_NE(second.seed, first.seed);
    out = run("SIGNKEY New Grace");
    EXPECT_EQ(FileSignature::loadKey(keyPath).signer, "Grace");
}

TEST_F(SignatureCommandsTest, SignKeyReportsAKeyThatCannotBeSaved) {
    // A plain file where the key's folder should be.
    fs::create_directories(dir / "data");
    writeFile(dir / "data" / "Velquara Zorva Tool", bytes("in the way"));
    const Lines out = run("SIGNKEY");
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out.back().starts_with("Cannot save the key: ")) << out.back();
}

TEST_F(SignatureCommandsTest, SignFileFaults) {
    // Enter in a drawing never saved.
    EXPECT_TRUE(logHas(run("SIGNFILE"), "A file name is required."));
    // No key yet.
    writeFile(dir / "plan.pdf", bytes("%PDF"));
    EXPECT_TRUE(logHas(run("SIGNFILE " + (dir / "plan.pdf").string()),
                       "No signing key at " + keyPath.string() + " (create one with SIGNKEY)."));
    run("SIGNKEY");
    EXPECT_TRUE(logHas(run("SIGNFILE " + (dir / "absent.pdf").string()),
                       "Cannot read " + (dir / "absent.pdf").string()));
    EXPECT_FALSE(fs::exists(dir / "absent.pdf.sig"));
}

TEST_F(SignatureCommandsTest, SignFileResolvesAgainstTheDrawingsFolder) {
    run("SIGNKEY");
    fs::create_directories(dir / "project");
    writeFile(dir / "project" / "plan.pdf", bytes("%PDF-1.7 sheet"));
    writeFile(dir / "project" / "house.zorva", bytes("{}"));
    ed->fileURL = (dir / "project" / "house.zorva").string();

    const Lines out = run("SIGNFILE plan.pdf");
    const auto record = FileSignature::decodeRecord(text(readFile(dir / "project" / "plan.pdf.sig")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->signer, "Architect");
    EXPECT_TRUE(logHas(out, "Signed plan.pdf as Architect (SHA-256 " + record->sha256.substr(0, 16) +
                                "\u2026); signature in plan.pdf.sig."));

    // Enter signs the drawing's own file, as saved on disk.
    type("SIGNFILE");
    EXPECT_EQ(ed->promptText(), "Enter file to sign <house.zorva>:");
    type("");
    EXPECT_TRUE(fs::exists(dir / "project" / "house.zorva.sig"));
}

TEST_F(SignatureCommandsTest, VerifyReportsEveryStatus) {
    run("SIGNKEY");
    const fs::path file = dir / "sheet.pdf";
    const std::string name = file.string();
    writeFile(file, bytes("sheet A-101"));
    run("SIGNFILE " + name);
    const auto record = FileSignature::decodeRecord(text(readFile(dir / "sheet.pdf.sig")));
    ASSERT_TRUE(record);
    const std::string on = " on " + record->signedAt;

    EXPECT_EQ(run("VERIFYSIGNATURE " + name).back(),
              "Valid signature by Architect" + on + " \u2014 the signer's key is not in TRUSTEDSIGNERS.");
    run("TRUSTSIGNER " + record->publicKey);
    EXPECT_EQ(run("VERIFYSIGNATURE " + name).back(), "Valid signature by Architect" + on + " (trusted signer).");

    writeFile(file, bytes("sheet A-101 rev B"));
    EXPECT_EQ(run("VERIFYSIGNATURE " + name).back(), "MODIFIED: sheet.pdf changed after Architect signed it" + on + ".");

    FileSignature::Record edited = *record;
    edited.signedAt = "2020-01-01T00:00:00Z";
    writeFile(dir / "sheet.pdf.sig", bytes(FileSignature::encode(edited)));
    EXPECT_EQ(run("VERIFYSIGNATURE " + name).back(), "INVALID: the signature of sheet.pdf does not verify.");

    fs::remove(dir / "sheet.pdf.sig");
    EXPECT_EQ(run("VERIFYSIGNATURE " + name).back(), "sheet.pdf has no signature (sheet.pdf.sig not found).");
    EXPECT_EQ(run("VERIFYSIGNATURE").back(), "A file name is required.");
}

TEST_F(SignatureCommandsTest, TrustSignerKeepsOneSortedListAndUndoes) {
    const std::string keyA = FileSignature::newKey("A", FileSignature::Clock::now()).publicKey;
    const std::string keyB = FileSignature::newKey("B", FileSignature::Clock::now()).publicKey;
    EXPECT_EQ(run("TRUSTSIGNER " + keyA).back(), "1 trusted signer key(s).");
    EXPECT_EQ(run("TRUSTSIGNER " + keyA).back(), "1 trusted signer key(s).");
    EXPECT_EQ(run("TRUSTSIGNER " + keyB).back(), "2 trusted signer key(s).");
    EXPECT_EQ(trustedVariable(), std::min(keyA, keyB) + ";" + std::max(keyA, keyB));
    run("UNDO");
    EXPECT_EQ(trustedVariable(), keyA);

    // Enter ends without a change or a message of its own.
    const std::size_t logged = ed->log.size();
    run("TRUSTSIGNER");
    EXPECT_EQ(trustedVariable(), keyA);
    for (const std::string& line : logSince(logged)) EXPECT_EQ(line.find("trusted"), std::string::npos) << line;
}

TEST_F(SignatureCommandsTest, TrustSignerTakesTheKeyOfASigFile) {
    run("SIGNKEY");
    writeFile(dir / "model.ifc", bytes("ISO-10303-21;"));
    run("SIGNFILE " + (dir / "model.ifc").string());
    // The suffix test ignores case, and the name resolves like any typed path.
    fs::rename(dir / "model.ifc.sig", dir / "MODEL.IFC.SIG");
    ed->fileURL = (dir / "house.zorva").string();
    EXPECT_EQ(run("TRUSTSIGNER MODEL.IFC.SIG").back(), "1 trusted signer key(s).");
    EXPECT_EQ(trustedVariable(), FileSignature::loadKey(keyPath).publicKey);
}

TEST_F(SignatureCommandsTest, TrustSignerRefusals) {
    writeFile(dir / "junk.sig", bytes("not json"));
    ed->fileURL = (dir / "house.zorva").string();
    const std::pair<std::string, std::string> cases[] = {
        {"junk.sig", "Cannot read junk.sig."},
        {"none.Sig", "Cannot read none.Sig."},
        {"AAAA", "Not an Ed25519 public key (32 bytes, base64)."},
        {"not-base64!", "Not an Ed25519 public key (32 bytes, base64)."},
        // 33 bytes
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "Not an Ed25519 public key (32 bytes, base64)."},
    };
    for (const auto& [typed, message] : cases) EXPECT_EQ(run("TRUSTSIGNER " + typed).back(), message) << typed;
    EXPECT_FALSE(ed->doc().variable("TRUSTEDSIGNERS"));
}

TEST_F(SignatureCommandsTest, ResolvingTypedPaths) {
    ScopedEnv home("HOME", "/home/ada");
    EXPECT_EQ(IOCommands::resolve(*ed, "  \"/abs/plan.pdf\" "), fs::path("/abs/plan.pdf"));
    EXPECT_EQ(IOCommands::resolve(*ed, "'~/plans/a.pdf'"), fs::path("/home/ada/plans/a.pdf"));
    EXPECT_EQ(IOCommands::resolve(*ed, "a.pdf"), fs::current_path() / "a.pdf");
    ed->fileURL = "/work/jobs/house.zorva";
    EXPECT_EQ(IOCommands::resolve(*ed, "sheets/a.pdf"), fs::path("/work/jobs/sheets/a.pdf"));
    EXPECT_EQ(IOCommands::resolve(*ed, "C:\\plans\\a.pdf"), fs::path("C:\\plans\\a.pdf"));
}

}  // namespace
}  // namespace zorva::testing
