// Line-type files: the field cutter, the reader, the writer, loading into a
// document and the built-in library.

#include "engine/Drafting/LineTypeFiles.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva::LinFile {

namespace {

std::string_view trimLinField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A number in the C locale's plain notation and nothing else: no "inf",
// "nan" or hexadecimal forms.
std::optional<double> linNumber(std::string_view text) {
    if (text.empty() || text.find_first_not_of("+-0123456789.eE") != std::string_view::npos) return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string elementText(const Element& e) {
    std::string out = "[";
    if (const auto* text = std::get_if<Element::Text>(&e.kind))
        out += "\"" + text->text + "\"," + text->style;
    else if (const auto* shape = std::get_if<Element::Shape>(&e.kind))
        out += shape->name + "," + shape->file;
    out += ",S=" + fmt(e.scale, 6);
    out += e.upright ? ",U=" : e.absolute ? ",A=" : ",R=";
    out += fmt(e.rotation, 6);
    out += ",X=" + fmt(e.x, 6) + ",Y=" + fmt(e.y, 6) + "]";
    return out;
}

constexpr std::string_view kStandardText =
    "*BORDER,Border __ __ . __ __ . __ __ . __ __ . __ __ .\nA,12.7,-6.35,12.7,-6.35,0,-6.35\n"
    "*BORDER2,Border (.5x) __.__.__.__.__.__.__.__.__.__.__.\nA,6.35,-3.175,6.35,-3.175,0,-3.175\n"
    "*BORDERX2,Border (2x) ____  ____  .  ____  ____  .  ___\nA,25.4,-12.7,25.4,-12.7,0,-12.7\n"
    "*CENTER,Center ____ _ ____ _ ____ _ ____ _ ____ _ ____\nA,31.75,-6.35,6.35,-6.35\n"
    "*CENTER2,Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___\nA,19.05,-3.175,3.175,-3.175\n"
    "*CENTERX2,Center (2x) ________  __  ________  __  _____\nA,63.5,-12.7,12.7,-12.7\n"
    "*DASHDOT,Dash dot __ . __ . __ . __ . __ . __ . __ . __\nA,12.7,-6.35,0,-6.35\n"
    "*DASHDOT2,Dash dot (.5x) _._._._._._._._._._._._._._._.\nA,6.35,-3.175,0,-3.175\n"
    "*DASHDOTX2,Dash dot (2x) ____  .  ____  .  ____  .  ___\nA,25.4,-12.7,0,-12.7\n"
    "*DASHED,Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _\nA,12.7,-6.35\n"
    "*DASHED2,Dashed (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _\nA,6.35,-3.175\n"
    "*DASHEDX2,Dashed (2x) ____  ____  ____  ____  ____  ___\nA,25.4,-12.7\n"
    "*DIVIDE,Divide ____ . . ____ . . ____ . . ____ . . ____\nA,12.7,-6.35,0,-6.35,0,-6.35\n"
    "*DIVIDE2,Divide (.5x) __..__..__..__..__..__..__..__.._\nA,6.35,-3.175,0,-3.175,0,-3.175\n"
    "*DIVIDEX2,Divide (2x) ________  .  .  ________  .  .  _\nA,25.4,-12.7,0,-12.7,0,-12.7\n"
    "*DOT,Dot . . . . . . . . . . . . . . . . . . . . . . . .\nA,0,-6.35\n"
    "*DOT2,Dot (.5x) ........................................\nA,0,-3.175\n"
    "*DOTX2,Dot (2x) .  .  .  .  .  .  .  .  .  .  .  .  .  .\nA,0,-12.7\n"
    "*HIDDEN,Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __\nA,6.35,-3.175\n"
    "*HIDDEN2,Hidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _\nA,3.175,-1.5875\n"
    "*HIDDENX2,Hidden (2x) ____ ____ ____ ____ ____ ____ ____\nA,12.7,-6.35\n"
    "*PHANTOM,Phantom ______  __  __  ______  __  __  ______\nA,31.75,-6.35,6.35,-6.35,6.35,-6.35\n"
    "*PHANTOM2,Phantom (.5x) ___ _ _ ___ _ _ ___ _ _ ___ _ _\nA,15.875,-3.175,3.175,-3.175,3.175,-3.175\n"
    "*PHANTOMX2,Phantom (2x) ____________    ____    ____    _\nA,63.5,-12.7,12.7,-12.7,12.7,-12.7\n"
    "*ACAD_ISO02W100,ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __\nA,12,-3\n"
    "*ACAD_ISO03W100,ISO dash space __    __    __    __    __    __\nA,12,-18\n"
    "*ACAD_ISO04W100,ISO long-dash dot ____ . ____ . ____ . ____ . _\nA,24,-3,0.5,-3\n"
    "*ACAD_ISO05W100,ISO long-dash double-dot ____ .. ____ .. ____ .\nA,24,-3,0.5,-3,0.5,-3\n"
    "*ACAD_ISO06W100,ISO long-dash triple-dot ____ ... ____ ... ____\nA,24,-3,0.5,-3,0.5,-3,0.5,-3\n"
    "*ACAD_ISO07W100,ISO dot . . . . . . . . . . . . . . . . . . . .\nA,0.5,-3\n"
    "*ACAD_ISO08W100,ISO long-dash short-dash ____ __ ____ __ ____ _\nA,24,-3,6,-3\n"
    "*ACAD_ISO09W100,ISO long-dash double-short-dash ____ __ __ ____\nA,24,-3,6,-3,6,-3\n"
    "*ACAD_ISO10W100,ISO dash dot __ . __ . __ . __ . __ . __ . __ .\nA,12,-3,0.5,-3\n"
    "*ACAD_ISO11W100,ISO double-dash dot __ __ . __ __ . __ __ . __ _\nA,12,-3,12,-3,0.5,-3\n"
    "*ACAD_ISO12W100,ISO dash double-dot __ . . __ . . __ . . __ . .\nA,12,-3,0.5,-3,0.5,-3\n"
    "*ACAD_ISO13W100,ISO double-dash double-dot __ __ . . __ __ . . _\nA,12,-3,12,-3,0.5,-3,0.5,-3\n"
    "*ACAD_ISO14W100,ISO dash triple-dot __ . . . __ . . . __ . . . _\nA,12,-3,0.5,-3,0.5,-3,0.5,-3\n"
    "*ACAD_ISO15W100,ISO double-dash triple-dot __ __ . . . __ __ . .\nA,12,-3,12,-3,0.5,-3,0.5,-3,0.5,-3\n"
    "*FENCELINE1,Fenceline circle ----0-----0----0-----0----0-----0--\n"
    "A,6.35,-2.54,[CIRC1,ltypeshp.shx,X=-2.54,S=2.54],-2.54,25.4\n"
    "*FENCELINE2,Fenceline square ----[]-----[]----[]-----[]----[]---\n"
    "A,6.35,-2.54,[BOX,ltypeshp.shx,X=-2.54,S=2.54],-2.54,25.4\n"
    "*TRACKS,Tracks -|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-\nA,3.81,[TRACK1,ltypeshp.shx,S=6.35],3.81\n"
    "*ZIGZAG,Zig zag /\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\\n"
    "A,0.0001,-5.08,[ZIG,ltypeshp.shx,X=-5.08,S=5.08],-10.16,[ZIG,ltypeshp.shx,R=180,X=5.08,S=5.08],-5.08\n"
    "*GAS_LINE,Gas line ----GAS----GAS----GAS----GAS----GAS----GAS--\n"
    "A,12.7,-5.08,[\"GAS\",STANDARD,S=2.54,R=0.0,X=-2.54,Y=-1.27],-6.35\n"
    "*HOT_WATER_SUPPLY,Hot water supply ---- HW ---- HW ---- HW ----\n"
    "A,12.7,-5.08,[\"HW\",STANDARD,S=2.54,R=0.0,X=-2.54,Y=-1.27],-5.08";

}  // namespace

std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '[') {
            ++depth;
        } else if (!quoted && c == ']') {
            --depth;
        } else if (!quoted && depth == 0 && c == ',') {
            out.emplace_back(trimLinField(current));
            current.clear();
            continue;
        }
        current += c;
    }
    out.emplace_back(trimLinField(current));
    return out;
}

std::optional<Element> element(std::string_view text, std::int64_t after) {
    const std::vector<std::string> parts = fields(text);
    if (parts.size() < 2) return std::nullopt;
    Element e;
    e.after = after;
    if (parts[0].starts_with("\"")) {
        std::string_view t = parts[0];
        while (!t.empty() && t.front() == '"') t.remove_prefix(1);
        while (!t.empty() && t.back() == '"') t.remove_suffix(1);
        e.kind = Element::Text{std::string(t), parts[1]};
    } else {
        e.kind = Element::Shape{TextCase::upper(parts[0]), parts[1]};
    }
    for (std::size_t i = 2; i < parts.size(); ++i) {
        std::string_view field = parts[i];
        while (!field.empty() && field.front() == '=') field.remove_prefix(1);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trimLinField(field.substr(0, eq));
        std::string_view value = trimLinField(field.substr(eq + 1));
        if (key.empty() || value.empty()) continue;
        while (!value.empty() && (value.front() == 'd' || value.front() == 'D')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == 'd' || value.back() == 'D')) value.remove_suffix(1);
        const double n = linNumber(value).value_or(0);
        switch (std::toupper(static_cast<unsigned char>(key.front()))) {
            case 'S': e.scale = n; break;
            case 'R': e.rotation = n, e.absolute = false; break;
            case 'A': e.rotation = n, e.absolute = true; break;
            case 'U': e.rotation = n, e.upright = true; break;
            case 'X': e.x = n; break;
            case 'Y': e.y = n; break;
            default: break;
        }
    }
    return e;
}

std::vector<Definition> parse(std::string_view text) {
    std::vector<Definition> out;
    std::optional<Definition> waiting;
    for (std::string_view raw : Utf8::lines(text)) {
        const std::string_view line = trimLinField(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '*') {
            const std::string_view rest = line.substr(1);
            const std::size_t comma = rest.find(',');
            Definition d;
            d.name = std::string(trimLinField(rest.substr(0, comma)));
            if (comma != std::string_view::npos) d.description = std::string(trimLinField(rest.substr(comma + 1)));
            if (d.name.empty())
                waiting.reset();
            else
                waiting = std::move(d);
            continue;
        }
        if (!waiting) continue;
        Definition d = std::move(*waiting);
        waiting.reset();
        const std::vector<std::string> parts = fields(line);
        if (TextCase::upper(parts[0]) != "A") continue;
        bool dropped = false;
        for (std::size_t i = 1; i < parts.size() && !dropped; ++i) {
            const std::string& field = parts[i];
            if (field.empty()) continue;
            if (field.size() >= 2 && field.front() == '[' && field.back() == ']') {
                if (d.pattern.empty()) {
                    dropped = true;
                    break;
                }
                auto e = element(std::string_view(field).substr(1, field.size() - 2),
                                 static_cast<std::int64_t>(d.pattern.size()) - 1);
                if (!e)
                    dropped = true;
                else
                    d.elements.push_back(std::move(*e));
            } else if (const auto n = linNumber(field)) {
                d.pattern.push_back(*n);
            } else {
                dropped = true;
            }
        }
        if (!dropped && !d.pattern.empty()) out.push_back(std::move(d));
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
                if (e.after == static_cast<std::int64_t>(i)) out += "," + elementText(e);
        }
        out += "\n";
    }
    return out;
}

std::string complexVariable(std::string_view name) { return "LTCOMPLEX:" + TextCase::upper(name); }

std::vector<std::string> load(const std::vector<Definition>& definitions, ZorvaDocument& doc, bool replace) {
    std::vector<std::string> loaded;
    for (const Definition& d : definitions) {
        auto& table = doc.linetypes.mut();
        auto it = std::find_if(table.begin(), table.end(),
                               [&](const Linetype& l) { return TextCase::equalIgnoringCase(l.name, d.name); });
        if (it != table.end() && !replace) continue;
        if (it != table.end())
            *it = d.linetype();
        else
            table.push_back(d.linetype());
        const std::string key = complexVariable(d.name);
        if (d.isComplex())
            doc.variables.mut()[key] = write({d});
        else if (doc.variables->contains(key))
            doc.variables.mut().erase(key);
        loaded.push_back(d.name);
    }
    return loaded;
}

std::optional<Definition> definition(std::string_view name, const ZorvaDocument& doc) {
    if (const auto stored = doc.variables->find(complexVariable(name)); stored != doc.variables->end()) {
        std::vector<Definition> parsed = parse(stored->second);
        if (!parsed.empty()) return std::move(parsed.front());
    }
    if (const auto row = doc.linetype(name)) return Definition{row->name, row->description, row->pattern, {}};
    return std::nullopt;
}

std::string_view standardText() { return kStandardText; }

const std::vector<Definition>& standard() {
    static const std::vector<Definition> library = parse(kStandardText);
    return library;
}

}  // namespace zorva::LinFile
