#include "engine/Model/Phasing.h"

#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <charconv>

namespace zorva::Phasing {

namespace {

// An optional sign then digits only, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<std::string> prop(const std::map<std::string, std::string>& props, std::string_view key) {
    auto it = props.find(std::string(key));
    if (it == props.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<std::int64_t> phaseIndex(const std::optional<std::string>& reference, const ZorvaDocument& doc) {
    if (!reference || reference->empty()) return std::nullopt;
    const auto& phases = *doc.phases;
    for (std::size_t i = 0; i < phases.size(); ++i)
        if (TextCase::equalIgnoringCase(phases[i], *reference)) return static_cast<std::int64_t>(i);
    auto index = decimalInteger(*reference);
    if (index && *index >= 0 && *index < static_cast<std::int64_t>(phases.size())) return index;
    return std::nullopt;
}

std::int64_t currentPhase(const ZorvaDocument& doc) {
    if (auto index = phaseIndex(doc.variable(phaseVariable), doc)) return *index;
    auto count = static_cast<std::int64_t>(doc.phases->size());
    return count > 0 ? count - 1 : 0;
}

bool isActive(const ZorvaDocument& doc) {
    const std::string created(createdProp), demolished(demolishedProp);
    for (const auto& element : doc.elements)
        if (element.props.contains(created) || element.props.contains(demolished)) return true;
    return false;
}

Status status(const std::map<std::string, std::string>& props, const ZorvaDocument& doc,
              std::optional<std::int64_t> phase) {
    std::int64_t i = phase ? *phase : currentPhase(doc);
    std::int64_t c = phaseIndex(prop(props, createdProp), doc).value_or(i);
    if (i < c) return Status::future;
    if (auto d = phaseIndex(prop(props, demolishedProp), doc)) {
        if (*d < i) return Status::gone;
        if (*d == i) return Status::demolished;
    }
    return c == i ? Status::new_ : Status::existing;
}

Filter filter(const ZorvaDocument& doc) {
    auto text = doc.variable(filterVariable);
    if (!text) return Filter::all;
    return parseEnum<Filter>(TextCase::lower(*text)).value_or(Filter::all);
}

bool visible(Status status, Filter filter) {
    switch (status) {
        case Status::existing: return filter != Filter::new_;
        case Status::new_: return filter != Filter::demolition;
        case Status::demolished: return filter == Filter::all || filter == Filter::demolition || filter == Filter::none;
        case Status::future:
        case Status::gone: return false;
    }
    return false;
}

Style style(Status status, Filter filter) {
    if (filter == Filter::none) return {};
    if (status == Status::demolished) return {false, true, RGBA{0.85, 0.3, 0.25, 1}};
    if (status == Status::existing) return {filter == Filter::all || filter == Filter::demolition, false, std::nullopt};
    return {};
}

}  // namespace zorva::Phasing
