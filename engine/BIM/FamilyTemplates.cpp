#include "engine/BIM/FamilyTemplates.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

#include <algorithm>

namespace zorva::FamilyTemplates {

namespace {

using Kind = FamilyParameterKind;
using Dims = std::map<std::string, std::string>;

FamilyParameter templateParameter(std::string name, Kind kind, std::string value, std::optional<std::string> formula = {},
                                  bool instance = true, std::optional<double> min = {}, std::optional<double> max = {}) {
    FamilyParameter p;
    p.name = std::move(name);
    p.kind = kind;
    p.value = formula ? "0" : std::move(value);
    p.formula = std::move(formula);
    p.instance = instance;
    p.min = min;
    p.max = max;
    return p;
}

FamilyForm templateForm(FamilyFormKind kind, std::string name, std::string x, std::string y, std::string z, Dims dims,
                        std::optional<std::string> material) {
    FamilyForm f;
    f.kind = kind;
    f.name = std::move(name);
    f.x = std::move(x);
    f.y = std::move(y);
    f.z = std::move(z);
    f.dims = std::move(dims);
    f.material = std::move(material);
    return f;
}

FamilyForm templateBox(std::string name, std::string x, std::string y, std::string z, std::string w, std::string d,
                       std::string h, std::optional<std::string> material) {
    return templateForm(FamilyFormKind::box, std::move(name), std::move(x), std::move(y), std::move(z),
                        {{"width", std::move(w)}, {"depth", std::move(d)}, {"height", std::move(h)}}, std::move(material));
}

FamilySymbolic templateLine(std::vector<std::vector<std::string>> points, bool closed,
                            std::optional<std::string> detail = {}) {
    FamilySymbolic s;
    s.points = std::move(points);
    s.closed = closed;
    s.detail = std::move(detail);
    return s;
}

// First letter of each blank-separated word upper case, the rest lower.
std::string templateCapitalised(std::string_view text) {
    std::string out;
    bool start = true;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            out.push_back(c);
            start = true;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n' && text[j] != '\r') ++j;
        const std::string_view word = text.substr(i, j - i);
        // The first character (one UTF-8 sequence) upper, the rest lower.
        std::size_t first = 1;
        while (first < word.size() && (static_cast<unsigned char>(word[first]) & 0xC0) == 0x80) ++first;
        out += start ? TextCase::upper(word.substr(0, first)) : TextCase::lower(word.substr(0, first));
        out += TextCase::lower(word.substr(first));
        start = false;
        i = j;
    }
    return out;
}

FamilyDefinition genericTemplate(const std::string& name, std::string category) {
    FamilyDefinition def;
    def.name = name;
    def.category = std::move(category);
    def.parameters = {templateParameter("Width", Kind::length, "600"), templateParameter("Depth", Kind::length, "600"),
                      templateParameter("Height", Kind::length, "750"),
                      templateParameter("Material", Kind::material, "Wood")};
    def.forms = {templateBox("Body", "0", "0", "0", "Width", "Depth", "Height", "=Material")};
    def.symbolic = {templateLine({{"0", "0"}, {"Width", "0"}, {"Width", "Depth"}, {"0", "Depth"}}, true, "coarse")};
    return def;
}

FamilyDefinition annotationTemplate(const std::string& name, std::string category) {
    FamilyDefinition def;
    def.name = name;
    def.category = std::move(category);
    def.parameters = {templateParameter("Width", Kind::length, "600"), templateParameter("Height", Kind::length, "300")};
    def.symbolic = {templateLine(
        {{"-Width/2", "-Height/2"}, {"Width/2", "-Height/2"}, {"Width/2", "Height/2"}, {"-Width/2", "Height/2"}}, true)};
    def.label = "{Mark}";
    def.description = "Annotation family: symbolic lines around a {Parameter} label.";
    return def;
}

FamilyDefinition titleBlockTemplate(const std::string& name) {
    FamilyDefinition def;
    def.name = name;
    def.category = "Title Block";
    def.parameters = {templateParameter("Width", Kind::length, "420"), templateParameter("Height", Kind::length, "297"),
                      templateParameter("Margin", Kind::length, "10"),
                      templateParameter("StripHeight", Kind::length, "40")};
    def.label = "{Name}";
    def.symbolic = {
        templateLine({{"Margin", "Margin"}, {"Width-Margin", "Margin"}, {"Width-Margin", "Height-Margin"},
                      {"Margin", "Height-Margin"}},
                     true),
        templateLine({{"Margin", "Margin+StripHeight"}, {"Width-Margin", "Margin+StripHeight"}}, false)};
    return def;
}

}  // namespace

std::vector<FamilyForm> frame(bool sill) {
    std::vector<FamilyForm> out{
        templateBox("Jamb L", "-Width/2", "-FrameDepth/2", "0", "FrameWidth", "FrameDepth", "Height", "=FrameMaterial"),
        templateBox("Jamb R", "Width/2 - FrameWidth", "-FrameDepth/2", "0", "FrameWidth", "FrameDepth", "Height",
                    "=FrameMaterial"),
        templateBox("Head", "-Width/2 + FrameWidth", "-FrameDepth/2", "Height - FrameWidth", "Width - 2*FrameWidth",
                    "FrameDepth", "FrameWidth", "=FrameMaterial")};
    if (sill)
        out.push_back(templateBox("Sill rail", "-Width/2 + FrameWidth", "-FrameDepth/2", "0", "Width - 2*FrameWidth",
                                  "FrameDepth", "FrameWidth", "=FrameMaterial"));
    return out;
}

FamilyDefinition familyTemplate(const std::string& name, std::string_view category) {
    const std::string lower = TextCase::lower(category);
    if (lower == "door") return door(name, "Single", 900, 2100);
    if (lower == "window") return window(name, "Grid", 1200, 1200, 2, 1);
    if (lower == "profile") return profile(name, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 100, 100);
    if (lower == "tag") return annotationTemplate(name, "Tag");
    if (lower == "annotation") return annotationTemplate(name, "Annotation");
    if (lower == "titleblock") return titleBlockTemplate(name);
    return genericTemplate(name, lower == "generic" ? "Generic Model" : templateCapitalised(category));
}

FamilyDefinition door(const std::string& name, std::string_view style, double width, double height) {
    const std::string s = TextCase::lower(style);
    FamilyDefinition def;
    def.name = name;
    def.category = "Door";
    def.description = "Door family (" + std::string(style) + ") built by the door/window family builder.";
    def.parameters = {
        templateParameter("Width", Kind::length, fmt(width, 4), {}, true, 400, 4000),
        templateParameter("Height", Kind::length, fmt(height, 4), {}, true, 1500, 4000),
        templateParameter("WallThickness", Kind::length, "200"),
        templateParameter("FrameWidth", Kind::length, "50", {}, false),
        templateParameter("FrameDepth", Kind::length, "0", "min(WallThickness, 120)"),
        templateParameter("LeafThickness", Kind::length, "40", {}, false),
        templateParameter("Leaves", Kind::integer, s.starts_with("double") ? "2" : "1", {}, true, 1, 2),
        templateParameter("LeafWidth", Kind::length, "0", "(Width - 2*FrameWidth - 4*Leaves) / Leaves"),
        templateParameter("LeafHeight", Kind::length, "0", "Height - FrameWidth - 10"),
        templateParameter("Glazed", Kind::yesNo, s.find("glazed") != std::string::npos ? "1" : "0"),
        templateParameter("GlassMargin", Kind::length, "150", {}, false),
        templateParameter("Panels", Kind::integer, s == "panelled" ? "3" : "0", {}, true, 0, 8),
        templateParameter("FrameMaterial", Kind::material, "Wood", {}, false),
        templateParameter("LeafMaterial", Kind::material, "Wood", {}, false),
        templateParameter("PanelHeight", Kind::length, "0",
                          "if(Panels > 0, (LeafHeight - 150*(Panels + 1)) / max(Panels, 1), 0)"),
    };
    def.forms = frame(false);
    auto arrayed = [](FamilyForm f, std::string count, std::string dx, std::string dz) {
        f.arrayCount = std::move(count);
        if (!dx.empty()) f.arrayDX = std::move(dx);
        if (!dz.empty()) f.arrayDZ = std::move(dz);
        return f;
    };
    def.forms.push_back(arrayed(templateBox("Leaf", "-Width/2 + FrameWidth + 2", "-LeafThickness/2", "5", "LeafWidth",
                                            "LeafThickness", "LeafHeight", "=LeafMaterial"),
                                "Leaves", "LeafWidth + 4", ""));
    FamilyForm cut = templateBox("Glazing cut", "-Width/2 + FrameWidth + 2 + GlassMargin", "-LeafThickness",
                                 "5 + LeafHeight*0.35", "LeafWidth - 2*GlassMargin", "2*LeafThickness",
                                 "LeafHeight*0.65 - GlassMargin", std::nullopt);
    cut.visible = "Glazed";
    cut.isVoid = true;
    def.forms.push_back(arrayed(cut, "Leaves", "LeafWidth + 4", ""));
    FamilyForm glass = templateBox("Glass", "-Width/2 + FrameWidth + 2 + GlassMargin", "-4", "5 + LeafHeight*0.35",
                                   "LeafWidth - 2*GlassMargin", "8", "LeafHeight*0.65 - GlassMargin", "Glass");
    glass.visible = "Glazed";
    def.forms.push_back(arrayed(glass, "Leaves", "LeafWidth + 4", ""));
    FamilyForm panel = templateBox("Raised panel", "-Width/2 + FrameWidth + 2 + 120", "-LeafThickness/2 - 8", "5 + 150",
                                   "LeafWidth - 240", "LeafThickness + 16", "PanelHeight", "=LeafMaterial");
    panel.visible = "Panels > 0 && Glazed == 0";
    def.forms.push_back(arrayed(panel, "Panels", "", "PanelHeight + 150"));
    def.forms.push_back(templateForm(FamilyFormKind::cylinder, "Handle",
                                     "if(Leaves == 2, -60, Width/2 - FrameWidth - 70)", "-LeafThickness/2 - 50", "1000",
                                     {{"radius", "10"}, {"height", "140"}}, "Aluminium"));
    def.types = {{"800x2100", {{"Width", "800"}, {"Height", "2100"}}},
                 {"900x2100", {{"Width", "900"}, {"Height", "2100"}}},
                 {"1000x2200", {{"Width", "1000"}, {"Height", "2200"}}}};
    return def;
}

FamilyDefinition window(const std::string& name, std::string_view style, double width, double height, int columns,
                        int rows) {
    const std::string s = TextCase::lower(style);
    const int cols = s == "fixed" ? 1 : std::max(columns, 1);
    const int rws = std::max(rows, s == "transom" ? 2 : 1);
    FamilyDefinition def;
    def.name = name;
    def.category = "Window";
    def.description = "Window family (" + std::string(style) + ", " + std::to_string(cols) + "\u00d7" +
                      std::to_string(rws) + " lights) built by the door/window family builder.";
    def.parameters = {
        templateParameter("Width", Kind::length, fmt(width, 4), {}, true, 300, 6000),
        templateParameter("Height", Kind::length, fmt(height, 4), {}, true, 300, 4000),
        templateParameter("WallThickness", Kind::length, "200"),
        templateParameter("FrameWidth", Kind::length, "60", {}, false),
        templateParameter("FrameDepth", Kind::length, "0", "min(WallThickness, 80)"),
        templateParameter("Columns", Kind::integer, std::to_string(cols), {}, true, 1, 12),
        templateParameter("Rows", Kind::integer, std::to_string(rws), {}, true, 1, 8),
        templateParameter("BarWidth", Kind::length, "50", {}, false),
        templateParameter("ColumnWidth", Kind::length, "0", "(Width - 2*FrameWidth) / Columns"),
        templateParameter("RowHeight", Kind::length, "0", "(Height - 2*FrameWidth) / Rows"),
        templateParameter("SillDepth", Kind::length, "60", {}, false),
        templateParameter("FrameMaterial", Kind::material, "Aluminium", {}, false),
    };
    def.forms = frame(true);
    FamilyForm mullions = templateBox("Mullions", "-Width/2 + FrameWidth + ColumnWidth - BarWidth/2", "-FrameDepth/2 + 5",
                                      "FrameWidth", "BarWidth", "FrameDepth - 10", "Height - 2*FrameWidth",
                                      "=FrameMaterial");
    mullions.visible = "Columns > 1";
    mullions.arrayCount = "Columns - 1";
    mullions.arrayDX = "ColumnWidth";
    FamilyForm transoms = templateBox("Transoms", "-Width/2 + FrameWidth", "-FrameDepth/2 + 5",
                                      "FrameWidth + RowHeight - BarWidth/2", "Width - 2*FrameWidth", "FrameDepth - 10",
                                      "BarWidth", "=FrameMaterial");
    transoms.visible = "Rows > 1";
    transoms.arrayCount = "Rows - 1";
    transoms.arrayDZ = "RowHeight";
    def.forms.push_back(std::move(mullions));
    def.forms.push_back(std::move(transoms));
    def.forms.push_back(templateBox("Glass", "-Width/2 + FrameWidth", "-4", "FrameWidth", "Width - 2*FrameWidth", "8",
                                    "Height - 2*FrameWidth", "Glass"));
    def.forms.push_back(templateBox("Exterior sill", "-Width/2 - 40", "-WallThickness/2 - SillDepth", "-30", "Width + 80",
                                    "SillDepth + WallThickness/2 - FrameDepth/2", "30", "=FrameMaterial"));
    def.types = {{"1200x1200", {{"Width", "1200"}, {"Height", "1200"}}},
                 {"1500x1400", {{"Width", "1500"}, {"Height", "1400"}}}};
    return def;
}

FamilyDefinition profile(const std::string& name, const std::vector<Vec2>& points, double width, double height) {
    BBox2 box;
    for (Vec2 p : points) box.add(p);
    const double sx = points.empty() ? 1e-9 : std::max(box.max.x - box.min.x, 1e-9);
    const double sy = points.empty() ? 1e-9 : std::max(box.max.y - box.min.y, 1e-9);
    FamilyProfile outline;
    outline.name = name;
    for (Vec2 p : points)
        outline.points.push_back({"Width*" + fmt((p.x - box.min.x) / sx, 6), "Height*" + fmt((p.y - box.min.y) / sy, 6)});
    FamilyDefinition def;
    def.name = name;
    def.category = "Profile";
    def.description = "Profile family";
    def.parameters = {templateParameter("Width", Kind::length, fmt(width, 4)),
                      templateParameter("Height", Kind::length, fmt(height, 4))};
    def.profiles = {std::move(outline)};
    return def;
}

}  // namespace zorva::FamilyTemplates
