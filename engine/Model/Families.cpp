#include "engine/Model/Families.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva {

namespace {

const char kQuote = '"';

// ---- URLs --------------------------------------------------------------------
//
// Enough of RFC 3986 to tell an absolute URL, its scheme and its host: the
// text must consist of URI characters only (percent escapes well formed), start
// with a scheme (a letter, then letters, digits, "+", "-", "."), and when "//"
// follows the scheme the authority's host is what lies between an optional
// "userinfo@" and an optional ":port".

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isUriText(std::string_view s) {
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (isAsciiAlpha(c) || isAsciiDigit(c) || allowed.find(c) != std::string_view::npos) continue;
        if (c == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

struct UrlParts {
    std::string scheme;
    std::optional<std::string> host;
};

std::optional<UrlParts> parseUrl(std::string_view s) {
    if (!isUriText(s)) return std::nullopt;
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(s[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!(isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = std::string(s.substr(0, colon));
    std::string_view rest = s.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return parts;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else if (auto c = authority.find(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (!std::all_of(port.begin(), port.end(), isAsciiDigit)) return std::nullopt;
    if (host.find_first_of("[]") != std::string_view::npos && host.front() != '[') return std::nullopt;
    if (!host.empty()) parts.host = std::string(host);
    return parts;
}

}  // namespace

// ---- kinds -------------------------------------------------------------------

namespace FamilyParameterKinds {

bool isNumeric(FamilyParameterKind kind) {
    switch (kind) {
        case FamilyParameterKind::text:
        case FamilyParameterKind::material:
        case FamilyParameterKind::url:
        case FamilyParameterKind::familyType: return false;
        default: return true;
    }
}

FamilyTypeRef splitFamilyType(std::string_view value) {
    std::string_view v = trimBlanks(value);
    std::size_t colon = v.find(':');
    if (colon == std::string_view::npos) return {std::string(v), std::nullopt};
    FamilyTypeRef ref{std::string(trimBlanks(v.substr(0, colon))), std::nullopt};
    std::string_view type = trimBlanks(v.substr(colon + 1));
    if (!type.empty()) ref.type = std::string(type);
    return ref;
}

std::optional<std::string> validate(FamilyParameterKind kind, std::string_view value,
                                    const std::vector<FamilyDefinition>& families) {
    std::string_view v = trimBlanks(value);
    if (kind == FamilyParameterKind::familyType) {
        if (v.empty()) return std::nullopt;
        FamilyTypeRef ref = splitFamilyType(v);
        auto family = std::find_if(families.begin(), families.end(), [&](const FamilyDefinition& f) {
            return TextCase::equalIgnoringCase(f.name, ref.family);
        });
        if (family == families.end()) return "family " + std::string(1, kQuote) + ref.family + kQuote + " not found";
        if (!ref.type) return std::nullopt;
        for (const auto& [typeName, values] : family->types)
            if (TextCase::equalIgnoringCase(typeName, *ref.type)) return std::nullopt;
        return "type " + std::string(1, kQuote) + *ref.type + kQuote + " not found in " + family->name;
    }
    if (kind == FamilyParameterKind::url) {
        if (v.empty()) return std::nullopt;
        auto url = parseUrl(v);
        bool ok = url && !url->scheme.empty() && (url->host || url->scheme == "mailto" || url->scheme == "file");
        if (ok) return std::nullopt;
        return std::string(1, kQuote) + std::string(v) + kQuote + " is not a valid URL";
    }
    return std::nullopt;
}

}  // namespace FamilyParameterKinds

// ---- lookups -----------------------------------------------------------------

std::optional<FamilyParameter> FamilyDefinition::parameter(std::string_view wanted) const {
    for (const auto& p : parameters)
        if (TextCase::equalIgnoringCase(p.name, wanted)) return p;
    return std::nullopt;
}

std::optional<FamilyProfile> FamilyDefinition::profile(std::string_view wanted) const {
    for (const auto& p : profiles)
        if (TextCase::equalIgnoringCase(p.name, wanted)) return p;
    return std::nullopt;
}

namespace Families {

std::optional<std::size_t> familyIndex(const ZorvaDocument& doc, std::string_view name) {
    const auto& families = *doc.families;
    for (std::size_t i = 0; i < families.size(); ++i)
        if (TextCase::equalIgnoringCase(families[i].name, name)) return i;
    return std::nullopt;
}

std::optional<FamilyDefinition> family(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    auto index = familyIndex(doc, *name);
    if (!index) return std::nullopt;
    return (*doc.families)[*index];
}

}  // namespace Families

// ---- visibility --------------------------------------------------------------

namespace FamilyVisibility {

std::string level(const ZorvaDocument& doc) {
    if (auto setting = doc.variable("DETAILLEVEL")) {
        std::string lowered = TextCase::lower(*setting);
        for (auto known : detailLevels)
            if (lowered == known) return lowered;
    }
    return "medium";
}

bool includes(const std::optional<std::string>& setting, std::string_view item) {
    if (!setting) return true;
    std::string lowered = TextCase::lower(*setting);
    if (trimBlanks(lowered).empty()) return true;
    std::string wanted = TextCase::lower(item);
    std::string_view rest = lowered;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        if (!piece.empty() && trimBlanks(piece) == wanted) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace FamilyVisibility

bool FamilyForm::shows(std::string_view level) const { return FamilyVisibility::includes(detail, level); }
bool FamilyForm::inModel() const {
    return FamilyVisibility::includes(views, "model") || FamilyVisibility::includes(views, "3d");
}
bool FamilyForm::inPlan() const { return FamilyVisibility::includes(views, "plan"); }

// ---- hashing -----------------------------------------------------------------

void hashAppend(Hasher& h, const FamilyParameter& v) {
    hashAppend(h, v.name);
    hashAppend(h, enumName(v.kind));
    hashAppend(h, v.value);
    hashAppend(h, v.formula);
    hashAppend(h, v.instance);
    hashAppend(h, v.min);
    hashAppend(h, v.max);
    hashAppend(h, v.reporting);
    hashAppend(h, v.cell);
}

void hashAppend(Hasher& h, const FamilyProfile& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.points);
    hashAppend(h, v.library);
    hashAppend(h, v.width);
    hashAppend(h, v.height);
}

void hashAppend(Hasher& h, const FamilyForm& v) {
    hashAppend(h, enumName(v.kind));
    hashAppend(h, v.name);
    hashAppend(h, v.x);
    hashAppend(h, v.y);
    hashAppend(h, v.z);
    hashAppend(h, v.rotation);
    hashAppend(h, v.dims);
    hashAppend(h, v.profile);
    hashAppend(h, v.path);
    hashAppend(h, v.material);
    hashAppend(h, v.visible);
    hashAppend(h, v.isVoid);
    hashAppend(h, v.arrayCount);
    hashAppend(h, v.arrayDX);
    hashAppend(h, v.arrayDY);
    hashAppend(h, v.arrayDZ);
    hashAppend(h, v.family);
    hashAppend(h, v.profile2);
    hashAppend(h, v.detail);
    hashAppend(h, v.views);
}

void hashAppend(Hasher& h, const FamilySymbolic& v) {
    hashAppend(h, v.points);
    hashAppend(h, v.closed);
    hashAppend(h, v.detail);
    hashAppend(h, v.visible);
    hashAppend(h, v.dashed);
}

void hashAppend(Hasher& h, const FamilyReferencePlane& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.axis);
    hashAppend(h, v.offset);
}

void hashAppend(Hasher& h, const FamilyDefinition& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.category);
    hashAppend(h, v.parameters);
    hashAppend(h, v.profiles);
    hashAppend(h, v.forms);
    hashAppend(h, v.types);
    hashAppend(h, v.description);
    hashAppend(h, v.referencePlanes);
    hashAppend(h, v.symbolic);
    hashAppend(h, v.label);
    hashAppend(h, v.source);
}

// ---- JSON --------------------------------------------------------------------

boost::json::value toJson(const FamilyParameter& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("kind", v.kind)
        .set("value", v.value)
        .setOptional("formula", v.formula)
        .set("instance", v.instance)
        .setOptional("min", v.min)
        .setOptional("max", v.max)
        .setOptional("reporting", v.reporting)
        .setOptional("cell", v.cell);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilyParameter& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("kind", v.kind, FamilyParameterKind::length);
    r.orDefault("value", v.value, "0");
    r.optional("formula", v.formula);
    r.orDefault("instance", v.instance, true);
    r.optional("min", v.min);
    r.optional("max", v.max);
    r.optional("reporting", v.reporting);
    r.optional("cell", v.cell);
}

boost::json::value toJson(const FamilyProfile& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("points", v.points)
        .setOptional("library", v.library)
        .setOptional("width", v.width)
        .setOptional("height", v.height);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilyProfile& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("points", v.points, std::vector<std::vector<std::string>>{});
    r.optional("library", v.library);
    r.optional("width", v.width);
    r.optional("height", v.height);
}

boost::json::value toJson(const FamilyForm& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind)
        .set("name", v.name)
        .set("x", v.x)
        .set("y", v.y)
        .set("z", v.z)
        .set("rotation", v.rotation)
        .set("dims", v.dims)
        .setOptional("profile", v.profile)
        .set("path", v.path)
        .setOptional("material", v.material)
        .setOptional("visible", v.visible)
        .set("void", v.isVoid)
        .setOptional("arrayCount", v.arrayCount)
        .setOptional("arrayDX", v.arrayDX)
        .setOptional("arrayDY", v.arrayDY)
        .setOptional("arrayDZ", v.arrayDZ)
        .setOptional("family", v.family)
        .setOptional("profile2", v.profile2)
        .setOptional("detail", v.detail)
        .setOptional("views", v.views);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilyForm& v) {
    Json::ObjectReader r(j);
    r.orDefault("kind", v.kind, FamilyFormKind::box);
    r.orDefault("name", v.name, "");
    r.orDefault("x", v.x, "0");
    r.orDefault("y", v.y, "0");
    r.orDefault("z", v.z, "0");
    r.orDefault("rotation", v.rotation, "0");
    r.orDefault("dims", v.dims, std::map<std::string, std::string>{});
    r.optional("profile", v.profile);
    r.orDefault("path", v.path, std::vector<std::vector<std::string>>{});
    r.optional("material", v.material);
    r.optional("visible", v.visible);
    r.orDefault("void", v.isVoid, false);
    r.optional("arrayCount", v.arrayCount);
    r.optional("arrayDX", v.arrayDX);
    r.optional("arrayDY", v.arrayDY);
    r.optional("arrayDZ", v.arrayDZ);
    r.optional("family", v.family);
    r.optional("profile2", v.profile2);
    r.optional("detail", v.detail);
    r.optional("views", v.views);
}

boost::json::value toJson(const FamilySymbolic& v) {
    Json::ObjectWriter w;
    w.set("points", v.points)
        .set("closed", v.closed)
        .setOptional("detail", v.detail)
        .setOptional("visible", v.visible)
        .set("dashed", v.dashed);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilySymbolic& v) {
    Json::ObjectReader r(j);
    r.orDefault("points", v.points, std::vector<std::vector<std::string>>{});
    r.orDefault("closed", v.closed, false);
    r.optional("detail", v.detail);
    r.optional("visible", v.visible);
    r.orDefault("dashed", v.dashed, false);
}

boost::json::value toJson(const FamilyReferencePlane& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("axis", v.axis).set("offset", v.offset);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilyReferencePlane& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("axis", v.axis);
    r.required("offset", v.offset);
}

boost::json::value toJson(const FamilyDefinition& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("category", v.category)
        .set("parameters", v.parameters)
        .set("profiles", v.profiles)
        .set("forms", v.forms)
        .set("types", v.types)
        .set("description", v.description)
        .set("referencePlanes", v.referencePlanes)
        .set("symbolic", v.symbolic)
        .setOptional("label", v.label)
        .setOptional("source", v.source);
    return w.take();
}

void fromJson(const boost::json::value& j, FamilyDefinition& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("category", v.category, "Generic Model");
    r.orDefault("parameters", v.parameters, std::vector<FamilyParameter>{});
    r.orDefault("profiles", v.profiles, std::vector<FamilyProfile>{});
    r.orDefault("forms", v.forms, std::vector<FamilyForm>{});
    r.orDefault("types", v.types, std::map<std::string, std::map<std::string, std::string>>{});
    r.orDefault("description", v.description, "");
    r.orDefault("referencePlanes", v.referencePlanes, std::vector<FamilyReferencePlane>{});
    r.orDefault("symbolic", v.symbolic, std::vector<FamilySymbolic>{});
    r.optional("label", v.label);
    r.optional("source", v.source);
}

}  // namespace zorva
