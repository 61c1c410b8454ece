#include "engine/Math/Hash.h"

#include <cstring>

namespace zorva {

void hashAppend(Hasher& h, std::string_view v) {
    h.mix(v.size());
    std::size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, v.data() + i, 8);
        h.mix(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, v.data() + i, v.size() - i);
    if (i < v.size()) h.mix(tail);
}

}  // namespace zorva
