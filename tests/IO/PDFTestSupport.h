#pragma once
// Hand-made PDF files for the reader and import tests: numbered objects
// after a header, no cross-reference table (the reader needs none).

#include "engine/IO/RawDeflate.h"

#include <string>
#include <vector>

namespace zorva::testing {

// Objects numbered from 1 in order.
inline std::string pdfFile(const std::vector<std::string>& objects) {
    std::string out = "%PDF-1.4\n";
    for (std::size_t i = 0; i < objects.size(); ++i)
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    return out + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

inline std::string pdfStream(const std::string& data, const std::string& extra = "") {
    return "<< /Length " + std::to_string(data.size()) + (extra.empty() ? "" : " " + extra) + " >>\nstream\n" + data +
           "\nendstream";
}

// A zlib stream of the bytes (the Adler-32 trailer left as zeros: never checked).
inline std::string pdfZlib(const std::string& data) {
    const auto raw = RawDeflate::compress(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    return std::string("\x78\x9c") + std::string(raw.begin(), raw.end()) + std::string(4, '\0');
}

// One page whose content is `content`; objects 1 catalog, 2 pages, 3 page,
// 4 content, then `extra` from 5 on.
inline std::string pdfPage(const std::string& content, const std::string& resources = "<< >>",
                           const std::vector<std::string>& extra = {}, const std::string& pageExtra = "") {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " +
                                         resources + pageExtra + " >>",
                                     pdfStream(content)};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return pdfFile(objects);
}

}  // namespace zorva::testing
