#include "engine/Drafting/LinFile.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <cstdlib>

namespace zorva::LinFile {

namespace {

std::string_view trimLinBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The whole text as a C-locale number; nothing otherwise.
std::optional<double> linNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // strtod also reads "inf", "nan" and hexadecimal forms, which are no .lin numbers.
    for (char c : copy)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
    return value;
}

// Lines at every newline character; "\r\n" gives an empty line between.
std::vector<std::string> linLines(std::string_view text) {
    std::vector<std::string> lines;
    std::u32string current;
    for (char32_t c : Utf8::codePoints(text)) {
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            lines.push_back(Utf8::fromCodePoints(current));
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(Utf8::fromCodePoints(current));
    return lines;
}

std::string elementText(const Element& e) {
    std::string out = "[";
    out += e.kind == Element::Kind::text ? "\"" + e.text + "\"" : e.text;
    out += "," + e.style + ",S=" + fmt(e.scale, 6) + ",";
    out += e.upright ? "U=" : e.absolute ? "A=" : "R=";
    out += fmt(e.rotation, 6) + ",X=" + fmt(e.x, 6) + ",Y=" + fmt(e.y, 6) + "]";
    return out;
}

}  // namespace

Linetype Definition::linetype() const { return Linetype{name, description, pattern}; }

std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '[') ++depth;
        else if (!quoted && c == ']') --depth;
        if (c == ',' && !quoted && depth == 0) {
            out.emplace_back(trimLinBlanks(current));
            current.clear();
        } else {
            current += c;
        }
    }
    out.emplace_back(trimLinBlanks(current));
    return out;
}

std::optional<Element> element(std::string_view text, int after) {
    const std::vector<std::string> parts = fields(text);
    if (parts.size() < 2) return std::nullopt;
    Element e;
    e.after = after;
    if (!parts[0].empty() && parts[0].front() == '"') {
        std::string_view t = parts[0];
        while (!t.empty() && t.front() == '"') t.remove_prefix(1);
        while (!t.empty() && t.back() == '"') t.remove_suffix(1);
        e.kind = Element::Kind::text;
        e.text = std::string(t);
    } else {
        e.kind = Element::Kind::shape;
        e.text = upperAscii(parts[0]);
    }
    e.style = parts[1];
    for (std::size_t i = 2; i < parts.size(); ++i) {
        std::string_view field = parts[i];
        while (!field.empty() && field.front() == '=') field.remove_prefix(1);
        const auto eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trimLinBlanks(field.substr(0, eq));
        std::string_view value = trimLinBlanks(field.substr(eq + 1));
        if (key.empty() || value.empty()) continue;
        while (!value.empty() && (value.front() == 'd' || value.front() == 'D')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == 'd' || value.back() == 'D')) value.remove_suffix(1);
        const double number = linNumber(value).value_or(0);
        switch (key.front() & ~0x20) {
        case 'S': e.scale = number; break;
        case 'R': e.rotation = number; e.absolute = false; break;
        case 'A': e.rotation = number; e.absolute = true; break;
        case 'U': e.rotation = number; e.upright = true; break;
        case 'X': e.x = number; break;
        case 'Y': e.y = number; break;
        default: break;
        }
    }
    return e;
}

std::vector<Definition> parse(std::string_view text) {
    std::vector<Definition> out;
    std::optional<Definition> waiting;
    for (const std::string& raw : linLines(text)) {
        const std::string_view line = trimLinBlanks(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '*') {
            const std::string_view header = line.substr(1);
            const auto comma = header.find(',');
            Definition d;
            d.name = std::string(trimLinBlanks(header.substr(0, comma)));
            if (comma != std::string_view::npos) d.description = std::string(trimLinBlanks(header.substr(comma + 1)));
            waiting = d.name.empty() ? std::nullopt : std::optional(d);
            continue;
        }
        if (!waiting) continue;
        Definition d = std::move(*waiting);
        waiting.reset();
        const std::vector<std::string> parts = fields(line);
        if (upperAscii(parts[0]) != "A") continue;
        bool dropped = false;
        for (std::size_t i = 1; i < parts.size() && !dropped; ++i) {
            const std::string& field = parts[i];
            if (field.empty()) continue;
            if (field.size() >= 2 && field.front() == '[' && field.back() == ']') {
                if (d.pattern.empty()) {
                    dropped = true;
                    break;
                }
                const auto e = element(std::string_view(field).substr(1, field.size() - 2),
                                       static_cast<int>(d.pattern.size()) - 1);
                if (!e) dropped = true;
                else d.elements.push_back(*e);
                continue;
            }
            const auto number = linNumber(field);
            if (!number) dropped = true;
            else d.pattern.push_back(*number);
        }
        if (dropped || d.pattern.empty()) continue;
        out.push_back(std::move(d));
    }
    return out;
}

std::string write(const std::vector<Definition>& definitions) {
    std::string out = ";; Velquara Zorva Tool linetypes (units: drawing units)\n";
    for (const Definition& d : definitions) {
        out += "*" + d.name + "," + d.description + "\n";
        out += "A";
        for (std::size_t i = 0; i < d.pattern.size(); ++i) {
            out += "," + fmt(d.pattern[i], 6);
            for (const Element& e : d.elements)
                if (e.after == static_cast<int>(i)) out += "," + elementText(e);
        }
        out += "\n";
    }
    return out;
}

std::string complexVariable(std::string_view name) { return "LTCOMPLEX:" + TextCase::upper(name); }

std::vector<std::string> load(const std::vector<Definition>& definitions, ZorvaDocument& doc, bool replace) {
    std::vector<std::string> loaded;
    for (const Definition& d : definitions) {
        std::optional<std::size_t> row;
        for (std::size_t i = 0; i < doc.linetypes.size(); ++i)
            if (TextCase::equalIgnoringCase(doc.linetypes[i].name, d.name)) {
                row = i;
                break;
            }
        if (row && !replace) continue;
        if (row) doc.linetypes.mut()[*row] = d.linetype();
        else doc.linetypes.mut().push_back(d.linetype());
        const std::string key = complexVariable(d.name);
        if (d.isComplex()) doc.variables.mut()[key] = write({d});
        else doc.variables.mut().erase(key);
        loaded.push_back(d.name);
    }
    return loaded;
}

std::optional<Definition> definition(std::string_view name, const ZorvaDocument& doc) {
    if (const auto text = doc.variable(complexVariable(name))) {
        auto parsed = parse(*text);
        if (!parsed.empty()) return parsed.front();
    }
    if (const auto row = doc.linetype(name)) return Definition{row->name, row->description, row->pattern, {}};
    return std::nullopt;
}

const std::string_view standardText = R"LIN(*BORDER,Border __ __ . __ __ . __ __ . __ __ . __ __ .
A,12.7,-6.35,12.7,-6.35,0,-6.35
*BORDER2,Border (.5x) __.__.__.__.__.__.__.__.__.__.__.
A,6.35,-3.175,6.35,-3.175,0,-3.175
*BORDERX2,Border (2x) ____  ____  .  ____  ____  .  ___
A,25.4,-12.7,25.4,-12.7,0,-12.7
*CENTER,Center ____ _ ____ _ ____ _ ____ _ ____ _ ____
A,31.75,-6.35,6.35,-6.35
*CENTER2,Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___
A,19.05,-3.175,3.175,-3.175
*CENTERX2,Center (2x) ________  __  ________  __  _____
A,63.5,-12.7,12.7,-12.7
*DASHDOT,Dash dot __ . __ . __ . __ . __ . __ . __ . __
A,12.7,-6.35,0,-6.35
*DASHDOT2,Dash dot (.5x) _._._._._._._._._._._._._._._.
A,6.35,-3.175,0,-3.175
*DASHDOTX2,Dash dot (2x) ____  .  ____  .  ____  .  ___
A,25.4,-12.7,0,-12.7
*DASHED,Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _
A,12.7,-6.35
*DASHED2,Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _
A,6.35,-3.175
*DASHEDX2,Dashed (2x) ____  ____  ____  ____  ____  ___
A,25.4,-12.7
*DIVIDE,Divide ____ . . ____ . . ____ . . ____ . . ____
A,12.7,-6.35,0,-6.35,0,-6.35
*DIVIDE2,Divide (.5x) __..__..__..__..__..__..__..__.._
A,6.35,-3.175,0,-3.175,0,-3.175
*DIVIDEX2,Divide (2x) ________  .  .  ________  .  .  _
A,25.4,-12.7,0,-12.7,0,-12.7
*DOT,Dot . . . . . . . . . . . . . . . . . . . . . . . .
A,0,-6.35
*DOT2,Dot (.5x) ........................................
A,0,-3.175
*DOTX2,Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  .  .
A,0,-12.7
*HIDDEN,Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __
A,6.35,-3.175
*HIDDEN2,Hidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _
A,3.175,-1.5875
*HIDDENX2,Hidden (2x) ____ ____ ____ ____ ____ ____ ____
A,12.7,-6.35
*PHANTOM,Phantom ______  __  __  ______  __  __  ______
A,31.75,-6.35,6.35,-6.35,6.35,-6.35
*PHANTOM2,Phantom (.5x) ___ _ _ ___ _ _ ___ _ _ ___ _ _
A,15.875,-3.175,3.175,-3.175,3.175,-3.175
*PHANTOMX2,Phantom (2x) ____________    ____    ____    _
A,63.5,-12.7,12.7,-12.7,12.7,-12.7
*ACAD_ISO02W100,ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __
A,12,-3
*ACAD_ISO03W100,ISO dash space __    __    __    __    __    __
A,12,-18
*ACAD_ISO04W100,ISO long-dash dot ____ . ____ . ____ . ____ . _
A,24,-3,0.5,-3
*ACAD_ISO05W100,ISO long-dash double-dot ____ .. ____ .. ____ .
A,24,-3,0.5,-3,0.5,-3
*ACAD_ISO06W100,ISO long-dash triple-dot ____ ... ____ ... ____
A,24,-3,0.5,-3,0.5,-3,0.5,-3
*ACAD_ISO07W100,ISO dot . . . . . . . . . . . . . . . . . . . .
A,0.5,-3
*ACAD_ISO08W100,ISO long-dash short-dash ____ __ ____ __ ____ _
A,24,-3,6,-3
*ACAD_ISO09W100,ISO long-dash double-short-dash ____ __ __ ____
A,24,-3,6,-3,6,-3
*ACAD_ISO10W100,ISO dash dot __ . __ . __ . __ . __ . __ . __ .
A,12,-3,0.5,-3
*ACAD_ISO11W100,ISO double-dash dot __ __ . __ __ . __ __ . __ _
A,12,-3,12,-3,0.5,-3
*ACAD_ISO12W100,ISO dash double-dot __ . . __ . . __ . . __ . .
A,12,-3,0.5,-3,0.5,-3
*ACAD_ISO13W100,ISO double-dash double-dot __ __ . . __ __ . . _
A,12,-3,12,-3,0.5,-3,0.5,-3
*ACAD_ISO14W100,ISO dash triple-dot __ . . . __ . . . __ . . . _
A,12,-3,0.5,-3,0.5,-3,0.5,-3
*ACAD_ISO15W100,ISO double-dash triple-dot __ __ . . . __ __ . .
A,12,-3,12,-3,0.5,-3,0.5,-3,0.5,-3
*FENCELINE1,Fenceline circle ----0-----0----0-----0----0-----0--
A,6.35,-2.54,[CIRC1,ltypeshp.shx,X=-2.54,S=2.54],-2.54,25.4
*FENCELINE2,Fenceline square ----[]-----[]----[]-----[]----[]---
A,6.35,-2.54,[BOX,ltypeshp.shx,X=-2.54,S=2.54],-2.54,25.4
*TRACKS,Tracks -|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-
A,3.81,[TRACK1,ltypeshp.shx,S=6.35],3.81
*ZIGZAG,Zig zag /\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\/\
A,0.0001,-5.08,[ZIG,ltypeshp.shx,X=-5.08,S=5.08],-10.16,[ZIG,ltypeshp.shx,R=180,X=5.08,S=5.08],-5.08
*GAS_LINE,Gas line ----GAS----GAS----GAS----GAS----GAS----GAS--
A,12.7,-5.08,["GAS",STANDARD,S=2.54,R=0.0,X=-2.54,Y=-1.27],-6.35
*HOT_WATER_SUPPLY,Hot water supply ---- HW ---- HW ---- HW ----
A,12.7,-5.08,["HW",STANDARD,S=2.54,R=0.0,X=-2.54,Y=-1.27],-5.08)LIN";

const std::vector<Definition>& standard() {
    static const std::vector<Definition> library = parse(standardText);
    return library;
}

}  // namespace zorva::LinFile
