#pragma once
// Line and field splitting shared by the point-file readers (text points,
// PLY headers) and the in-place sampler.

#include <string_view>

namespace zorva::PointCloudText {

// Calls f with every non-empty line. Line breaks: LF, CR, VT, FF and the
// UTF-8 forms of NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    std::size_t start = 0, i = 0;
    auto emit = [&](std::size_t end) {
        if (end > start) f(text.substr(start, end - start));
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t width = 0;
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
            width = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            width = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        emit(i);
        i += width;
        start = i;
    }
    emit(text.size());
}

// Calls f with every non-empty run of characters between separators.
template <class Pred, class F>
void forEachField(std::string_view line, Pred separator, F&& f) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        if (i > start) f(line.substr(start, i - start));
    }
}

}  // namespace zorva::PointCloudText
