#include "engine/BIM/ProfileLibrary.h"

#include "engine/BIM/FamilyEngine.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Model/FamilyExpr.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zorva::ProfileLibrary {

const std::vector<std::pair<std::string_view, std::string_view>>& builtins() {
    static const std::vector<std::pair<std::string_view, std::string_view>> table{
        {"rect", "generic"},        {"round", "handrail / baluster"},
        {"oval", "handrail"},       {"mushroom", "handrail"},
        {"handrail-rect", "handrail"}, {"cornice", "wall sweep"},
        {"crown", "wall sweep"},    {"skirting", "wall sweep"},
        {"cove", "wall sweep"},     {"chair-rail", "wall sweep"},
        {"reveal", "wall reveal"},  {"drip", "sill / string course"},
        {"sill", "window sill"},    {"angle", "steel L"},
        {"tee", "steel T / mullion"}, {"i-beam", "steel I"},
        {"channel", "steel C"},     {"fin", "mullion"},
        {"gutter-half-round", "gutter"}, {"gutter-ogee", "gutter"},
        {"gutter-box", "gutter"},   {"fascia", "fascia board"},
        {"slab-edge", "slab edge"},
    };
    return table;
}

bool isBuiltin(std::string_view name) {
    const std::string lower = TextCase::lower(std::string(name));
    for (const auto& [n, use] : builtins())
        if (lower == n) return true;
    return false;
}

std::optional<std::vector<Vec2>> builtin(std::string_view name, double width, double height) {
    const double W = std::max(width, 0.000001), H = std::max(height, 0.000001);
    const std::string n = TextCase::lower(std::string(name));
    std::vector<Vec2> p;
    if (n == "rect" || n == "handrail-rect" || n == "reveal" || n == "fascia" || n == "slab-edge") {
        p = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    } else if (n == "round" || n == "oval") {
        const bool oval = n == "oval";
        for (int k = 0; k < 24; ++k) {
            const double a = k * kTwoPi / 24;
            p.push_back(oval ? Vec2{W / 2 + W / 2 * std::cos(a), 5 * H / 8 + 0.375 * H * std::sin(a)}
                             : Vec2{W / 2 + W / 2 * std::cos(a), H / 2 + H / 2 * std::sin(a)});
        }
    } else if (n == "mushroom") {
        p = {{0.3 * W, 0}, {0.7 * W, 0}, {0.7 * W, 0.45 * H}, {W, 0.55 * H}};
        for (int k = 0; k <= 13; ++k) {
            const double a = k * kPi / 14;
            p.push_back({0.5 * W + 0.5 * W * std::cos(a), 0.55 * H + 0.45 * H * std::sin(a)});
        }
        p.push_back({0, 0.55 * H});
        p.push_back({0.3 * W, 0.45 * H});
    } else if (n == "cornice") {
        p = {{0, 0}, {0.3 * W, 0}, {0.3 * W, 0.35 * H}, {0.75 * W, 0.55 * H}, {W, 0.8 * H}, {W, H}, {0, H}};
    } else if (n == "crown") {
        p = {{0, 0}, {0.15 * W, 0}};
        for (int k = 1; k <= 9; ++k) {
            const double a = k * kPi / 20;
            p.push_back({0.15 * W + 0.85 * W * std::sin(a), H * (1 - std::cos(a))});
        }
        p.push_back({W, H});
        p.push_back({0, H});
    } else if (n == "skirting" || n == "baseboard") {
        p = {{0, 0}, {W, 0}, {W, 0.8 * H}, {0.5 * W, H}, {0, H}};
    } else if (n == "cove") {
        p = {{0, 0}, {W, 0}};
        for (int k = 1; k <= 7; ++k) {
            const double a = k * kPi / 16;
            p.push_back({W * (1 - std::sin(a)), H * (1 - std::cos(a))});
        }
        p.push_back({0, H});
    } else if (n == "chair-rail") {
        p = {{0, 0}, {0.6 * W, 0}, {W, 0.3 * H}, {W, 0.7 * H}, {0.6 * W, H}, {0, H}};
    } else if (n == "drip") {
        p = {{0, 0}, {0.85 * W, 0}, {0.85 * W, 0.25 * H}, {W, 0.25 * H}, {W, H}, {0, H}};
    } else if (n == "sill") {
        p = {{0, 0.3 * H}, {0.9 * W, 0}, {W, 0}, {W, H}, {0, H}};
    } else if (n == "angle") {
        const double t = 0.12 * std::min(W, H);
        p = {{0, 0}, {W, 0}, {W, t}, {t, t}, {t, H}, {0, H}};
    } else if (n == "tee") {
        const double t = 0.12 * std::min(W, H);
        p = {{W / 2 - t / 2, 0}, {W / 2 + t / 2, 0}, {W / 2 + t / 2, H - t}, {W, H - t},
             {W, H},             {0, H},             {0, H - t},             {W / 2 - t / 2, H - t}};
    } else if (n == "i-beam") {
        const double tw = 0.1 * W, tf = 0.08 * H;
        p = {{0, 0},          {W, 0},     {W, tf},     {W / 2 + tw / 2, tf}, {W / 2 + tw / 2, H - tf}, {W, H - tf},
             {W, H},          {0, H},     {0, H - tf}, {W / 2 - tw / 2, H - tf}, {W / 2 - tw / 2, tf}, {0, tf}};
    } else if (n == "channel") {
        const double tw = 0.15 * W, tf = 0.1 * H;
        p = {{0, 0}, {W, 0}, {W, tf}, {tw, tf}, {tw, H - tf}, {W, H - tf}, {W, H}, {0, H}};
    } else if (n == "fin") {
        p = {{0, 0}, {W, 0.45 * H}, {W, 0.55 * H}, {0, H}};
    } else if (n == "gutter-half-round") {
        const double t = 0.06 * std::min(W, H);
        for (int k = 0; k <= 16; ++k) {
            const double a = kPi + k * kPi / 16;
            p.push_back({W / 2 + W / 2 * std::cos(a), H + H * std::sin(a)});
        }
        for (int k = 0; k <= 16; ++k) {
            const double a = kTwoPi - k * kPi / 16;
            p.push_back({W / 2 + (W / 2 - t) * std::cos(a), H + (H - t) * std::sin(a)});
        }
    } else if (n == "gutter-ogee") {
        const double t = 0.06 * std::min(W, H);
        auto P = [&](int k) { return Vec2{(0.55 + 0.045 * k) * W, (0.5 - 0.5 * std::cos(k * kPi / 10)) * H}; };
        p = {{0, H}, {0, 0}};
        for (int k = 1; k <= 10; ++k) p.push_back(P(k));
        p.push_back({W - t, H});
        for (int k = 9; k >= 1; --k) {
            const Vec2 q = P(k);
            p.push_back({q.x - t, q.y <= t ? t : q.y});
        }
        p.push_back({t, t});
        p.push_back({t, H});
    } else if (n == "gutter-box") {
        const double t = 0.06 * std::min(W, H);
        p = {{0, 0}, {W, 0}, {W, H}, {W - t, H}, {W - t, t}, {t, t}, {t, H}, {0, H}};
    } else {
        return std::nullopt;
    }
    p = RG::dedupe(p, true, 1e-9);
    if (GeometryOps::signedArea(p) < 0) std::reverse(p.begin(), p.end());
    if (p.size() < 3) return std::nullopt;
    return p;
}

namespace {

std::optional<std::vector<Vec2>> familyProfileAt(const FamilyDefinition& family, const FamilyProfile& profile,
                                                 double width, double height) {
    const std::map<std::string, std::string> sized{{"width", fmt(width, 6)}, {"height", fmt(height, 6)}};
    return FamilyEngine::profilePoints(profile, FamilyExpr::resolve(family, sized, std::nullopt, {}).values);
}

}  // namespace

std::optional<std::vector<Vec2>> outline(std::string_view name, double width, double height, const ZorvaDocument* doc) {
    if (doc) {
        if (auto index = Families::familyIndex(*doc, name)) {
            const FamilyDefinition& family = (*doc->families)[*index];
            if (!family.profiles.empty()) return familyProfileAt(family, family.profiles.front(), width, height);
        }
        for (const FamilyDefinition& family : doc->families)
            if (auto profile = family.profile(name)) return familyProfileAt(family, *profile, width, height);
    }
    return builtin(name, width, height);
}

std::vector<std::string> names(const ZorvaDocument& doc) {
    std::vector<std::string> out;
    for (const auto& [name, use] : builtins()) out.emplace_back(name);
    std::vector<std::string> own;
    for (const FamilyDefinition& family : doc.families)
        if (TextCase::equalIgnoringCase(family.category, "Profile")) own.push_back(family.name);
    for (const FamilyDefinition& family : doc.families)
        for (const FamilyProfile& profile : family.profiles)
            if (std::find(own.begin(), own.end(), profile.name) == own.end()) own.push_back(profile.name);
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

}  // namespace zorva::ProfileLibrary
