#include "engine/IO/IFCSchemaConvert.h"

#include <algorithm>
#include <map>

namespace zorva::IFCSchemaConvert {

namespace {

struct IfcLineParts {
    std::string id;
    std::string entity;
    std::vector<std::string> args;
};

std::string_view ifcTrimSpace(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

std::optional<IfcLineParts> ifcDecompose(std::string_view line) {
    if (line.empty() || line.front() != '#') return std::nullopt;
    const std::size_t eq = line.find('='), open = line.find('('), close = line.rfind(')');
    if (eq == std::string_view::npos || open == std::string_view::npos || close == std::string_view::npos)
        return std::nullopt;
    if (!(eq < open && open < close)) return std::nullopt;
    return IfcLineParts{std::string(line.substr(0, eq)), std::string(ifcTrimSpace(line.substr(eq + 1, open - eq - 1))),
                        splitArgs(line.substr(open + 1, close - open - 1))};
}

std::string ifcUnquote(std::string_view t) {
    if (t.size() > 1 && t.front() == '\'' && t.back() == '\'') return std::string(t.substr(1, t.size() - 2));
    return std::string(t);
}

void ifcCut(std::vector<std::string>& args, std::size_t n) {
    if (args.size() > n) args.resize(n);
}

bool ifcIn(std::string_view name, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

}  // namespace

PsetLookup& ifc2x3Psets() {
    static PsetLookup lookup;
    return lookup;
}

std::vector<std::string> splitArgs(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (char c : text) {
        if (quoted) {
            current += c;
            if (c == '\'') quoted = false;
            continue;
        }
        if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    out.push_back(std::move(current));
    return out;
}

std::vector<std::string> toIFC2X3(const std::vector<std::string>& lines, std::int64_t nextId) {
    // Property names by instance id, for the property-set rule.
    std::map<std::string, std::string, std::less<>> propertyNames;
    for (const std::string& line : lines) {
        if (line.empty() || line.front() != '#' || line.find("=IFCPROPERTY") == std::string::npos) continue;
        const auto parts = ifcDecompose(line);
        if (!parts || parts->entity.compare(0, 11, "IFCPROPERTY") != 0 || parts->entity == "IFCPROPERTYSET" ||
            parts->args.empty())
            continue;
        const std::string& first = parts->args.front();
        if (first.empty() || first.front() != '\'') continue;
        std::string name = first.size() >= 2 ? first.substr(1, first.size() - 2) : std::string();
        std::string unescaped;
        for (std::size_t i = 0; i < name.size(); ++i) {
            unescaped += name[i];
            if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
        }
        propertyNames[parts->id] = std::move(unescaped);
    }

    const PsetLookup& psetLookup = ifc2x3Psets();
    std::map<std::string, std::string, std::less<>> styleAssignments;
    std::vector<std::string> out;
    out.reserve(lines.size() + 16);
    for (const std::string& line : lines) {
        auto parts = ifcDecompose(line);
        if (!parts) {
            out.push_back(line);
            continue;
        }
        std::string& e = parts->entity;
        auto& a = parts->args;
        if (ifcIn(e, {"IFCMAPCONVERSION", "IFCPROJECTEDCRS"})) continue;
        if (ifcIn(e, {"IFCWALL", "IFCCOLUMN", "IFCBEAM", "IFCCURTAINWALL", "IFCOPENINGELEMENT", "IFCRAMPFLIGHT",
                      "IFCMEMBER", "IFCPLATE", "IFCFURNISHINGELEMENT", "IFCSTAIRFLIGHT", "IFCBUILDINGELEMENTPART",
                      "IFCDISCRETEACCESSORY"})) {
            ifcCut(a, 8);
        } else if (e == "IFCFURNITURE") {
            ifcCut(a, 8);
            e = "IFCFURNISHINGELEMENT";
        } else if (ifcIn(e, {"IFCSANITARYTERMINAL", "IFCLIGHTFIXTURE", "IFCELECTRICAPPLIANCE", "IFCFLOWTERMINAL",
                             "IFCAIRTERMINAL", "IFCOUTLET", "IFCFIRESUPPRESSIONTERMINAL", "IFCCOMMUNICATIONSAPPLIANCE",
                             "IFCAUDIOVISUALAPPLIANCE"})) {
            ifcCut(a, 8);
            e = "IFCFLOWTERMINAL";
        } else if (ifcIn(e, {"IFCGEOGRAPHICELEMENT", "IFCSHADINGDEVICE", "IFCCHIMNEY", "IFCCIVILELEMENT",
                             "IFCBUILDINGELEMENTPROXY"})) {
            ifcCut(a, 8);
            a.push_back("$");
            e = "IFCBUILDINGELEMENTPROXY";
        } else if (e == "IFCDOOR" || e == "IFCWINDOW") {
            ifcCut(a, 10);
        } else if (e == "IFCTRANSPORTELEMENT") {
            ifcCut(a, 8);
            a.insert(a.end(), {"$", "$", "$"});
        } else if (e == "IFCSPACE") {
            if (a.size() >= 11) a[9] = ".INTERNAL.";
        } else if (ifcIn(e, {"IFCQUANTITYLENGTH", "IFCQUANTITYAREA", "IFCQUANTITYVOLUME", "IFCQUANTITYCOUNT",
                             "IFCQUANTITYWEIGHT", "IFCQUANTITYTIME"})) {
            ifcCut(a, 4);
        } else if (e == "IFCELEMENTQUANTITY") {
            if (a.size() >= 6 && ifcUnquote(a[2]).compare(0, 4, "Qto_") == 0) a[2] = "'BaseQuantities'";
        } else if (e == "IFCPROPERTYSET") {
            const std::string setName = a.size() >= 5 ? ifcUnquote(a[2]) : std::string();
            if (setName.compare(0, 5, "Pset_") == 0 && psetLookup) {
                const std::string renamed = "'Zorva_" + setName.substr(5) + "'";
                if (const auto known = psetLookup(setName)) {
                    std::string_view list = a[4];
                    while (!list.empty() && list.front() == '(') list.remove_prefix(1);
                    while (!list.empty() && list.back() == ')') list.remove_suffix(1);
                    std::vector<std::string> kept;
                    for (const std::string& piece : splitArgs(list)) {
                        const std::string ref(ifcTrimSpace(piece));
                        if (ref.empty()) continue;
                        const auto named = propertyNames.find(ref);
                        if (named == propertyNames.end() || known->count(named->second)) kept.push_back(ref);
                    }
                    if (kept.empty()) {
                        a[2] = renamed;
                    } else {
                        std::string joined = "(";
                        for (std::size_t i = 0; i < kept.size(); ++i) joined += (i ? "," : "") + kept[i];
                        a[4] = joined + ")";
                    }
                } else {
                    a[2] = renamed;
                }
            }
        } else if (e == "IFCMATERIAL") {
            ifcCut(a, 1);
        } else if (e == "IFCMATERIALLAYER") {
            ifcCut(a, 3);
        } else if (e == "IFCMATERIALLAYERSET") {
            ifcCut(a, 2);
        } else if (e == "IFCMATERIALLAYERSETUSAGE") {
            ifcCut(a, 4);
        } else if (e == "IFCDOORTYPE" || e == "IFCWINDOWTYPE") {
            ifcCut(a, 8);
            a.insert(a.end(), {".NOTDEFINED.", ".NOTDEFINED.", ".F.", ".F."});
            e = e == "IFCDOORTYPE" ? "IFCDOORSTYLE" : "IFCWINDOWSTYLE";
        } else if (e == "IFCSTYLEDITEM" && a.size() == 3) {
            auto it = styleAssignments.find(a[1]);
            if (it == styleAssignments.end()) {
                const std::string id = "#" + std::to_string(nextId++);
                out.push_back(id + "=IFCPRESENTATIONSTYLEASSIGNMENT(" + a[1] + ");");
                it = styleAssignments.emplace(a[1], id).first;
            }
            a[1] = "(" + it->second + ")";
        }
        std::string rebuilt = parts->id + "=" + e + "(";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i) rebuilt += ',';
            rebuilt += a[i];
        }
        rebuilt += ");";
        out.push_back(std::move(rebuilt));
    }
    return out;
}

}  // namespace zorva::IFCSchemaConvert
