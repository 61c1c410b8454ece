#include "engine/Drafting/AssociativeHatch.h"

#include "engine/Model/Entity.h"

#include <charconv>

namespace zorva::AssociativeHatch {

std::vector<std::int64_t> ids(const Entity& hatch) {
    std::vector<std::int64_t> out;
    auto it = hatch.props.find("hatchBoundary");
    if (it == hatch.props.end()) return out;
    const std::string& text = it->second;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        const auto first = part.find_first_not_of(" \t");
        if (first != std::string::npos) {
            part = part.substr(first, part.find_last_not_of(" \t") - first + 1);
            std::int64_t id = 0;
            const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
            if (ec == std::errc() && ptr == part.data() + part.size()) out.push_back(id);
        }
        start = end + 1;
    }
    return out;
}

void detach(Entity& hatch) {
    for (const char* key : {"hatchBoundary", "hatchAssoc", "hatchSeed", "hatchSig"}) hatch.props.erase(key);
}

}  // namespace zorva::AssociativeHatch
