// Workbooks: a ZIP archive of XML parts. Reading follows the workbook's
// relationships from each <sheet> to its part and takes shared strings,
// inline strings and cached values; writing makes the five parts a
// spreadsheet program needs, with every cell an inline string.

#include "engine/IO/Xlsx.h"

#include "engine/IO/XmlEvents.h"

#include "engine/Drafting/TableFormulas.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Math/Utf8.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zorva::XLSX {

namespace {

constexpr std::size_t kMaxRows = 1'048'576;
constexpr std::size_t kMaxColumns = 16'384;

// ---- reading -----------------------------------------------------------------

// Element names without their namespace prefix ("x:row" is "row").
std::string_view localName(const char* name) {
    std::string_view n(name);
    if (const auto colon = n.rfind(':'); colon != std::string_view::npos) n.remove_prefix(colon + 1);
    return n;
}

std::optional<std::string_view> attribute(const char** attrs, std::string_view wanted) {
    for (int i = 0; attrs[i]; i += 2)
        if (localName(attrs[i]) == wanted) return std::string_view(attrs[i + 1]);
    return std::nullopt;
}

struct XmlHandlers {
    std::function<void(std::string_view, const char**)> start;
    std::function<void(std::string_view)> end;
    std::function<void(std::string_view)> text;
};

// Workbook parts through the engine's one XML reader, element names without
// their namespace prefix (the reader's names end in a null character).
void parseXml(const std::vector<std::uint8_t>& xml, XmlHandlers& handlers, const std::string& part) {
    XmlEvents::Handlers events;
    events.start = [&](std::string_view name, const char** attrs) {
        if (handlers.start) handlers.start(localName(name.data()), attrs);
    };
    events.end = [&](std::string_view name) {
        if (handlers.end) handlers.end(localName(name.data()));
    };
    events.text = [&](std::string_view text) {
        if (handlers.text) handlers.text(text);
    };
    const std::string_view bytes(reinterpret_cast<const char*>(xml.data()), xml.size());
    if (auto error = XmlEvents::parse(bytes, events)) throw XlsxError("Bad XML in " + part + ": " + *error);
}

std::vector<std::string> sharedStrings(const std::map<std::string, const ZipArchive::Entry*>& parts) {
    std::vector<std::string> out;
    const auto it = parts.find("xl/sharedStrings.xml");
    if (it == parts.end()) return out;
    int depthInPhonetic = 0;
    bool inText = false;
    XmlHandlers h;
    h.start = [&](std::string_view name, const char**) {
        if (name == "si") out.emplace_back();
        else if (name == "rPh") ++depthInPhonetic;  // pronunciation guides are not the text
        else if (name == "t" && depthInPhonetic == 0 && !out.empty()) inText = true;
    };
    h.end = [&](std::string_view name) {
        if (name == "rPh") --depthInPhonetic;
        else if (name == "t") inText = false;
    };
    h.text = [&](std::string_view s) {
        if (inText) out.back() += s;
    };
    parseXml(it->second->data, h, it->first);
    return out;
}

std::vector<std::vector<std::string>> sheetRows(const std::vector<std::uint8_t>& xml, const std::string& part,
                                                const std::vector<std::string>& shared) {
    std::vector<std::vector<std::string>> rows;
    std::size_t row = 0, column = 0;
    bool rowGiven = false;
    std::string type, value, inlineText;
    bool inValue = false, inInline = false, inCell = false;
    std::optional<std::pair<std::size_t, std::size_t>> cellAt;
    XmlHandlers h;
    h.start = [&](std::string_view name, const char** attrs) {
        if (name == "row") {
            const auto r = attribute(attrs, "r");
            const auto index = r ? TableFormulas::cellIndex("A" + std::string(*r)) : std::nullopt;
            row = index ? static_cast<std::size_t>(index->first) : (rowGiven ? row + 1 : 0);
            rowGiven = true;
            column = 0;
        } else if (name == "c") {
            inCell = true;
            type = std::string(attribute(attrs, "t").value_or("n"));
            value.clear();
            inlineText.clear();
            const auto ref = attribute(attrs, "r");
            const auto index = ref ? TableFormulas::cellIndex(*ref) : std::nullopt;
            if (index) cellAt = std::pair{static_cast<std::size_t>(index->first), static_cast<std::size_t>(index->second)};
            else cellAt = std::pair{rowGiven ? row : 0, column};
        } else if (name == "v" && inCell) {
            inValue = true;
        } else if (name == "t" && inCell) {
            inInline = true;
        }
    };
    h.end = [&](std::string_view name) {
        if (name == "v") inValue = false;
        else if (name == "t") inInline = false;
        else if (name == "c" && inCell) {
            inCell = false;
            std::string text;
            if (type == "s") {
                std::size_t index = 0;
                try {
                    index = std::stoul(value);
                } catch (...) {
                    index = shared.size();
                }
                if (index < shared.size()) text = shared[index];
            } else if (type == "inlineStr") {
                text = inlineText;
            } else if (type == "b") {
                text = value == "1" ? "TRUE" : "FALSE";
            } else {
                text = value;
            }
            const auto [r, c] = *cellAt;
            column = c + 1;
            if (r >= kMaxRows || c >= kMaxColumns || text.empty()) return;
            if (rows.size() <= r) rows.resize(r + 1);
            if (rows[r].size() <= c) rows[r].resize(c + 1);
            rows[r][c] = std::move(text);
        }
    };
    h.text = [&](std::string_view s) {
        if (inValue) value += s;
        else if (inInline) inlineText += s;
    };
    parseXml(xml, h, part);
    return rows;
}

// "worksheets/sheet1.xml" relative to xl/, or an absolute "/xl/...";
// "." and ".." segments are resolved.
std::string partPath(std::string_view target) {
    const std::string joined =
        !target.empty() && target.front() == '/' ? std::string(target.substr(1)) : "xl/" + std::string(target);
    std::vector<std::string> segments;
    for (std::size_t start = 0; start <= joined.size();) {
        auto slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string path;
    for (const auto& segment : segments) path += (path.empty() ? "" : "/") + segment;
    return path;
}

// ---- writing -----------------------------------------------------------------

std::string xmlText(std::string_view raw) {
    const std::string text = Utf8::isValid(raw) ? std::string(raw) : Utf8::fromCodePoints(Utf8::codePoints(raw));
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;  // not allowed in XML 1.0
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<std::string> sheetNames(const std::vector<Sheet>& sheets) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    const auto key = [](const std::string& n) {
        std::string k = n;
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return k;
    };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::u32string chars = Utf8::codePoints(sheets[i].name);
        for (char32_t& c : chars)
            if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\' || c < 0x20) c = '_';
        if (chars.size() > 31) chars.resize(31);
        std::string name = Utf8::fromCodePoints(chars);
        if (name.empty()) name = "Sheet" + std::to_string(i + 1);
        for (int n = 2; taken.count(key(name)); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            std::u32string base = Utf8::codePoints(name);
            if (base.size() + suffix.size() > 31) base.resize(31 - suffix.size());
            name = Utf8::fromCodePoints(base) + suffix;
        }
        taken.insert(key(name));
        names.push_back(name);
    }
    return names;
}

ZipArchive::Entry xmlPart(std::string name, const std::string& text) {
    return {std::move(name), std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

std::vector<Sheet> read(std::span<const std::uint8_t> bytes) {
    std::vector<ZipArchive::Entry> entries;
    try {
        entries = ZipArchive::read(bytes);
    } catch (const std::exception& e) {
        throw XlsxError(std::string("Not a workbook: ") + e.what());
    }
    std::map<std::string, const ZipArchive::Entry*> parts;
    for (const auto& entry : entries) parts[entry.name] = &entry;
    const auto workbook = parts.find("xl/workbook.xml");
    if (workbook == parts.end()) throw XlsxError("Not a workbook: no xl/workbook.xml");

    std::map<std::string, std::string> targets;  // relationship id to part
    if (const auto rels = parts.find("xl/_rels/workbook.xml.rels"); rels != parts.end()) {
        XmlHandlers h;
        h.start = [&](std::string_view name, const char** attrs) {
            if (name != "Relationship") return;
            const auto id = attribute(attrs, "Id");
            const auto target = attribute(attrs, "Target");
            if (id && target) targets[std::string(*id)] = partPath(*target);
        };
        parseXml(rels->second->data, h, rels->first);
    }
    std::vector<std::pair<std::string, std::string>> sheetParts;  // name, part
    {
        XmlHandlers h;
        h.start = [&](std::string_view name, const char** attrs) {
            if (name != "sheet") return;
            const auto sheetName = attribute(attrs, "name");
            const auto id = attribute(attrs, "id");
            std::string part;
            if (id && targets.count(std::string(*id))) part = targets[std::string(*id)];
            else part = "xl/worksheets/sheet" + std::to_string(sheetParts.size() + 1) + ".xml";
            sheetParts.emplace_back(std::string(sheetName.value_or("")), part);
        };
        parseXml(workbook->second->data, h, workbook->first);
    }
    const std::vector<std::string> shared = sharedStrings(parts);
    std::vector<Sheet> sheets;
    for (const auto& [name, part] : sheetParts) {
        Sheet sheet{name, {}};
        if (const auto it = parts.find(part); it != parts.end()) sheet.rows = sheetRows(it->second->data, part, shared);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::vector<std::uint8_t> write(const std::vector<Sheet>& input) {
    std::vector<Sheet> sheets = input;
    if (sheets.empty()) sheets.push_back({"Sheet1", {}});
    const std::vector<std::string> names = sheetNames(sheets);

    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
    std::string workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    std::string workbookRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::vector<ZipArchive::Entry> entries;
    std::vector<ZipArchive::Entry> sheetEntries;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += R"(<Override PartName="/xl/worksheets/sheet)" + n +
                 R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        workbook += R"(<sheet name=")" + xmlText(names[i]) + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        workbookRels += R"(<Relationship Id="rId)" + n +
                        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
                        R"(Target="worksheets/sheet)" + n + R"(.xml"/>)";
        std::string sheet =
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
        const auto& rows = sheets[i].rows;
        for (std::size_t r = 0; r < rows.size() && r < kMaxRows; ++r) {
            sheet += R"(<row r=")" + std::to_string(r + 1) + R"(">)";
            for (std::size_t c = 0; c < rows[r].size() && c < kMaxColumns; ++c) {
                if (rows[r][c].empty()) continue;
                sheet += R"(<c r=")" + TableFormulas::cellName(static_cast<int>(r), static_cast<int>(c)) +
                         R"(" t="inlineStr"><is><t xml:space="preserve">)" + xmlText(rows[r][c]) + "</t></is></c>";
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        sheetEntries.push_back(xmlPart("xl/worksheets/sheet" + n + ".xml", sheet));
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    workbookRels += "</Relationships>";
    const std::string rootRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    entries.push_back(xmlPart("[Content_Types].xml", types));
    entries.push_back(xmlPart("_rels/.rels", rootRels));
    entries.push_back(xmlPart("xl/workbook.xml", workbook));
    entries.push_back(xmlPart("xl/_rels/workbook.xml.rels", workbookRels));
    for (auto& e : sheetEntries) entries.push_back(std::move(e));
    return ZipArchive::write(entries);
}

}  // namespace zorva::XLSX
