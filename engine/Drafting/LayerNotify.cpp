#include "engine/Drafting/LayerNotify.h"

#include "engine/Math/TextScan.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

namespace zorva::LayerNotify {

namespace {

// Whether a decimal integer (an optional sign, then digits only) is not 0;
// nothing for a text that does not read. Only zero against non-zero matters,
// so digits too many for any integer type still read.
std::optional<bool> readsNonZero(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    bool nonZero = false;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (c != '0') nonZero = true;
    }
    return nonZero;
}

}  // namespace

bool isOn(const ZorvaDocument& doc) {
    auto value = doc.variable(enabledVar);
    if (!value) return false;
    return readsNonZero(*value).value_or(false);
}

void setOn(bool on, ZorvaDocument& doc) {
    doc.setVariable(enabledVar, on ? "1" : "0");
    if (on && !reconciled(doc)) reconcile(std::nullopt, doc);
}

std::optional<std::set<std::string>> reconciled(const ZorvaDocument& doc) {
    auto text = doc.variable(listVar);
    if (!text) return std::nullopt;
    std::set<std::string> names;
    std::string_view rest = *text;
    while (true) {
        auto end = rest.find(sep);
        std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) names.insert(TextCase::lower(piece));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + sep.size());
    }
    return names;
}

std::vector<std::string> unreconciled(const ZorvaDocument& doc) {
    auto baseline = reconciled(doc);
    if (!baseline) return {};
    std::vector<std::string> names;
    for (const Layer& layer : doc.layers)
        if (!baseline->count(TextCase::lower(layer.name))) names.push_back(layer.name);
    return names;
}

void reconcile(const std::optional<std::vector<std::string>>& names, ZorvaDocument& doc) {
    std::set<std::string> accepted = reconciled(doc).value_or(std::set<std::string>{});
    if (names) {
        for (const std::string& name : *names) accepted.insert(TextCase::lower(name));
    } else {
        for (const Layer& layer : doc.layers) accepted.insert(TextCase::lower(layer.name));
    }
    std::vector<std::string> stored;
    for (const Layer& layer : doc.layers)
        if (accepted.count(TextCase::lower(layer.name))) stored.push_back(layer.name);
    doc.setVariable(listVar, joinTexts(stored, sep));
}

std::optional<std::string> message(const ZorvaDocument& before, const ZorvaDocument& after) {
    if (!isOn(after)) return std::nullopt;
    std::set<std::string> known;
    for (const std::string& name : unreconciled(before)) known.insert(TextCase::lower(name));
    std::vector<std::string> fresh;
    for (const std::string& name : unreconciled(after))
        if (!known.count(TextCase::lower(name))) fresh.push_back(name);
    if (fresh.empty()) return std::nullopt;
    return "Unreconciled new layer" + std::string(fresh.size() > 1 ? "s" : "") + ": " + joinTexts(fresh, ", ") +
           " (LAYRECONCILE to accept).";
}

}  // namespace zorva::LayerNotify
