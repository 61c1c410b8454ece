// Saving a native drawing with a backup of the file it replaces.

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/ZorvaFile.h"

#include <system_error>

namespace zorva::ZorvaFile {

namespace fs = std::filesystem;

fs::path backupURL(const fs::path& file) {
    fs::path bak = file;
    bak.replace_extension("bak");
    return bak;
}

// The backup goes the same temporary-file route as the drawing (flushed, then
// renamed over the old backup), so a save killed at any moment leaves each of
// the two files whole, old or new, and the drawing is replaced only after its
// backup is complete.
void save(const ZorvaDocument& doc, const fs::path& file, bool backup, const std::optional<PreviewImage>& preview) {
    const std::string bytes = encode(doc, preview);
    const fs::path target = AtomicWrite::replaceableTarget(file);
    std::error_code ec;
    if (backup && fs::is_regular_file(target, ec)) {
        const fs::path bak = backupURL(target);
        // A drawing saved under a ".bak" name is its own backup.
        const bool ownBackup = FileImport::lowerExtension(target) == "bak" || fs::equivalent(target, bak, ec);
        if (!ownBackup) {
            try {
                if (fs::is_directory(fs::symlink_status(bak, ec)))
                    throw std::system_error(std::make_error_code(std::errc::is_a_directory), bak.string());
                AtomicWrite::copyFile(target, bak);
            } catch (const std::system_error& e) {
                throw std::system_error(e.code(), "Cannot back up " + target.string() + " to " + bak.string());
            }
        }
    }
    AtomicWrite::writeFile(target, bytes);
}

}  // namespace zorva::ZorvaFile
