// DXF extended data: the program's own properties as "key=value" 1000 groups
// under its application name, and other applications' groups kept as one
// prop per application ("xdata:<app>", records "code=value" joined by U+001E)
// and written back unchanged.
//
//   props {"phase": "New", "xdata:OTHER": "1000=a\x1E" "1070=3"}
//   ->  1001 VELQUARA_ZORVA, 1000 phase=New, 1001 OTHER, 1000 a, 1070 3

#include "engine/IO/DxfExtras.h"

#include "engine/IO/DxfText.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <unicode/utf8.h>

#include <climits>

namespace zorva::DXFXData {

namespace {

constexpr std::string_view kForeignPrefix = "xdata:";
constexpr char kRecordSeparator = '\x1E';
// The longest encoded chunk of an own 1000 group; DXF allows 255 bytes.
constexpr std::size_t kChunk = 240;

bool dxfOwnKey(const std::string& key) {
    return !skip().contains(key) && !key.starts_with(kForeignPrefix) && !key.starts_with("_");
}

// The text cut between characters so that each piece encodes to at most
// kChunk characters. The encoder works character by character, so a piece's
// encoded length is the sum over its characters.
std::vector<std::string> dxfChunks(std::string_view text, const std::function<std::string(std::string_view)>& enc) {
    std::vector<std::string> out(1);
    std::size_t length = 0;
    const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t i = 0;
    while (i < n) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        const std::string_view character = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        const std::size_t added = enc(character).size();
        if (length + added > kChunk && !out.back().empty()) {
            out.emplace_back();
            length = 0;
        }
        out.back() += character;
        length += added;
    }
    return out;
}

// A foreign record's code: a decimal integer from 1000 to 1071 other than 1001.
std::optional<std::int64_t> dxfForeignCode(std::string_view text) {
    if (text.empty() || dxfTrim(text).size() != text.size()) return std::nullopt;
    const auto code = dxfDecimal(text);
    if (!code || *code < 1000 || *code > 1071 || *code == 1001) return std::nullopt;
    return code;
}

std::string_view dxfTrimSpacesTabs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

const std::set<std::string, std::less<>>& skip() {
    static const std::set<std::string, std::less<>> keys = {"dxfHandle", "elevation", "z",       "vertexZ",
                                                            "transparency", "mtext", "_paper",  "_viewport",
                                                            "vpCenter",  "vpScale"};
    return keys;
}

std::vector<Group> groups(const std::map<std::string, std::string>& props,
                          const std::function<std::string(std::string_view)>& enc) {
    std::vector<Group> out;
    for (const auto& [key, value] : props) {
        if (!dxfOwnKey(key)) continue;
        if (out.empty()) out.push_back({1001, std::string(app)});
        const auto pieces = dxfChunks(key + "=" + value, enc);
        for (std::size_t k = 0; k < pieces.size(); ++k) out.push_back({1000, (k ? "+" : "") + enc(pieces[k])});
    }
    for (auto it = props.lower_bound(std::string(kForeignPrefix)); it != props.end(); ++it) {
        if (!it->first.starts_with(kForeignPrefix)) break;
        const std::string name = it->first.substr(kForeignPrefix.size());
        if (name.empty()) continue;
        out.push_back({1001, name});
        std::string_view rest = it->second;
        while (true) {
            const std::size_t cut = rest.find(kRecordSeparator);
            const std::string_view record = rest.substr(0, cut);
            if (const auto eq = record.find('='); eq != std::string_view::npos)
                if (const auto code = dxfForeignCode(record.substr(0, eq)))
                    out.push_back({*code, std::string(record.substr(eq + 1))});
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    return out;
}

std::map<std::string, std::string> read(std::span<const DXFPair> pairs) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < pairs.size()) {
        if (pairs[i].code != 1001) {
            ++i;
            continue;
        }
        const std::string_view name = dxfTrimSpacesTabs(pairs[i].value());
        std::size_t end = i + 1;
        while (end < pairs.size() && pairs[end].code >= 1000 && pairs[end].code != 1001) ++end;
        const std::span<const DXFPair> members = pairs.subspan(i + 1, end - i - 1);
        i = end;
        if (TextCase::equalIgnoringCase(name, app)) {
            std::string* current = nullptr;
            for (const DXFPair& m : members) {
                if (m.code != 1000) continue;
                if (current && m.value().starts_with("+")) {
                    *current += DXFReader::decodeSpecial(m.value().substr(1));
                } else if (const auto eq = m.value().find('='); eq != std::string_view::npos) {
                    current = &(out[std::string(m.value().substr(0, eq))] = DXFReader::decodeSpecial(m.value().substr(eq + 1)));
                }
            }
            continue;
        }
        if (name.empty() || TextCase::equalIgnoringCase(name, "ACAD") ||
            TextCase::equalIgnoringCase(name, "ACCMTRANSPARENCY"))
            continue;
        std::string records;
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (k) records += kRecordSeparator;
            records += std::to_string(members[k].code);
            records += '=';
            records += members[k].value();
        }
        out[std::string(kForeignPrefix) + std::string(name)] = std::move(records);
    }
    return out;
}

std::vector<std::string> appNames(const ZorvaDocument& doc) {
    std::set<std::string> names;
    auto scan = [&](const Entity& e) {
        for (const auto& [key, value] : e.props) {
            if (key.starts_with(kForeignPrefix))
                names.insert(key.substr(kForeignPrefix.size()));
            else if (!skip().contains(key) && !key.starts_with("_"))
                names.insert(std::string(app));
        }
    };
    for (const Entity& e : doc.entities) scan(e);
    for (const auto& [name, block] : *doc.blocks)
        for (const Entity& e : block.entities) scan(e);
    for (const Layout& layout : *doc.layouts)
        for (const Entity& e : layout.entities) scan(e);
    return {names.begin(), names.end()};
}

}  // namespace zorva::DXFXData
