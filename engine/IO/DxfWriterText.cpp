#include "engine/IO/DxfWriterText.h"

#include <unicode/utf8.h>

#include <climits>
#include <cstdio>

namespace zorva::DXFWriter {

namespace {

void dxfAppendEscape(std::string& out, unsigned unit) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\U+%04X", unit);
    out += buf;
}

}  // namespace

std::string enc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t i = 0;
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        if (c < 0) c = 0xFFFD;
        if (c == '\r' || c == '\n') {
            out += ' ';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            dxfAppendEscape(out, static_cast<unsigned>(c));
        } else {
            const unsigned v = static_cast<unsigned>(c) - 0x10000;
            dxfAppendEscape(out, 0xD800 + (v >> 10));
            dxfAppendEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

std::string mtextEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\n': out += "\\P"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace zorva::DXFWriter
