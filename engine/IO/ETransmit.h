#pragma once
// Transmittal packages: one ZIP archive carrying a drawing with the files it
// references (images, material textures, external drawings), so it opens
// elsewhere with its references intact. Everything lies under one top folder
// N: "N/N.zorva" (the drawing, its packed references re-pointed to
// "files/<name>"), "N/files/<name>" per referenced file, "N/transmittal.txt".
//
// ZorvaPackage is the drawing package file (".zorvaz") made of the same
// archive: written as a whole-document format, read back by unpacking into a
// folder and re-pointing the drawing's relative references into it.

#include "engine/Model/Document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

struct TransmittalReport {
    struct PackedFile {
        std::string source;    // absolute, standardised path on this machine
        std::string packaged;  // "files/<name>", relative to the packed drawing

        friend bool operator==(const PackedFile&, const PackedFile&) = default;
    };
    std::vector<PackedFile> files;      // in the order found
    std::vector<std::string> missing;   // paths as written in the drawing, no repeats
    std::vector<std::string> fonts;     // of the text styles, sorted; "" counts as "Helvetica"

    // The "transmittal.txt" of the package; every line ends with a line feed.
    std::string text() const;

    friend bool operator==(const TransmittalReport&, const TransmittalReport&) = default;
};

namespace ETransmit {

struct Package {
    std::vector<std::uint8_t> data;
    TransmittalReport report;
};

// Packs a copy of `doc`; relative references resolve against the folder of
// `documentURL` (the working folder when absent). Never fails: unreadable
// files land in `missing` and keep their references.
Package pack(const ZorvaDocument& doc, const std::optional<std::filesystem::path>& documentURL,
             const std::string& name);
// Writes the entries under `folder` (names that would leave it are skipped)
// and returns the packaged drawing: the first ".zorva" at most one folder
// deep. Throws ZipError, file-system errors, or DocumentIO::IOError "the
// package contains no .zorva drawing" after writing the rest.
std::filesystem::path unpack(const std::vector<std::uint8_t>& archive, const std::filesystem::path& folder);

}  // namespace ETransmit

namespace ZorvaPackage {

inline constexpr std::string_view fileExtension = "zorvaz";

// The package of `doc` at `file`, written atomically; references resolve
// against `documentURL`, or against `file` itself when none is given.
TransmittalReport write(const ZorvaDocument& doc, const std::filesystem::path& file,
                        const std::optional<std::filesystem::path>& documentURL = std::nullopt);
// Unpacks into `folder`, or into "<cache folder>/Packages/<name>-<fingerprint
// of the bytes>" (the same bytes, the same folder), and returns the drawing
// with its relative references re-pointed into the unpacked folder.
ZorvaDocument read(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder = std::nullopt);

// The "zorvaz" rows of the document reader and writer.
void registerFormat();

}  // namespace ZorvaPackage
}  // namespace zorva
