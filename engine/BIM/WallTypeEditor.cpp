#include "engine/BIM/WallTypeEditor.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

#include <cmath>

namespace zorva::WallTypeEditor {

namespace {

std::vector<std::string> splitPlyText(std::string_view text, std::string_view separators) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!piece.empty()) out.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

std::string joinPlyWords(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

std::string capitalisedWords(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        std::string w = TextCase::lower(words[i]);
        if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
        out += w;
    }
    return out;
}

std::string plyFunction(const std::vector<std::string>& words, std::size_t from) {
    if (from >= words.size()) return "Structure";
    const std::string typed = TextCase::lower(joinPlyWords(words, from, words.size()));
    for (const auto& f : functions())
        if (TextCase::lower(f).starts_with(typed)) return f;
    return capitalisedWords(words, from);
}

}  // namespace

const std::vector<std::string>& functions() {
    static const std::vector<std::string> names{"Structure", "Thermal", "Finish", "Membrane", "Substrate", "Air"};
    return names;
}

std::optional<std::vector<WallType::Ply>> parse(std::string_view text, const ZorvaDocument& doc) {
    const auto pieces = splitPlyText(text, ";|");
    if (pieces.empty()) return std::nullopt;
    std::vector<WallType::Ply> plies;
    for (const auto& piece : pieces) {
        const auto words = splitPlyText(piece, " ");
        if (words.empty()) return std::nullopt;
        std::size_t at = 0;
        std::optional<double> thickness;
        for (; at < words.size(); ++at)
            if ((thickness = TextValues::number(words[at]))) break;
        if (!thickness || at == 0 || !(*thickness > 0)) return std::nullopt;
        WallType::Ply ply;
        ply.material = joinPlyWords(words, 0, at);
        if (auto known = doc.material(ply.material)) ply.material = known->name;
        ply.thickness = *thickness;
        ply.function = plyFunction(words, at + 1);
        plies.push_back(std::move(ply));
    }
    return plies;
}

std::string describe(const WallType& type) {
    std::string out;
    for (const auto& ply : type.plies) {
        if (!out.empty()) out += "; ";
        out += ply.material + " " + fmt(ply.thickness, 4) + " " + ply.function;
    }
    return out;
}

std::pair<double, double> core(const WallType& type) {
    double at = 0;
    std::optional<double> from;
    double to = 0;
    for (const auto& ply : type.plies) {
        if (ply.function == "Structure") {
            if (!from) from = at;
            to = at + ply.thickness;
        }
        at += ply.thickness;
    }
    if (!from) return {0, at};
    return {*from, to};
}

int apply(const WallType& type, ZorvaDocument& doc) {
    auto& types = doc.wallTypes.mut();
    bool replaced = false;
    for (auto& t : types)
        if (t.name == type.name) {
            t = type;
            replaced = true;
            break;
        }
    if (!replaced) types.push_back(type);
    for (const auto& ply : type.plies) {
        if (doc.material(ply.material)) continue;
        Material m;
        m.name = ply.material;
        m.color = RGBA(0.8, 0.78, 0.74, 1);
        m.roughness = 0.8;
        m.textureScale = 1000;
        m.cutPattern = "SOLID";
        doc.materials.mut().push_back(std::move(m));
    }
    const double total = type.thickness();
    int changed = 0;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const auto* wall = std::get_if<WallGeom>(&doc.elements[i].geometry.value);
        if (!wall || wall->wallType != type.name || !(std::abs(wall->thickness - total) > 1e-9)) continue;
        std::get<WallGeom>(doc.elements.mut(i).geometry.value).thickness = total;
        ++changed;
    }
    return changed;
}

}  // namespace zorva::WallTypeEditor
