#pragma once
// Field-by-field hashing shared by every record. A record T provides
//   void hashAppend(Hasher&, const T&);
// feeding its stored fields in declaration order. Doubles hash so that 0 and
// -0 collide (they compare equal); optionals feed a presence flag first; maps
// feed their pairs in key order, so equal maps hash alike.

#include "engine/Math/EnumTable.h"

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace zorva {

class Hasher {
public:
    void mix(std::uint64_t v) {
        // splitmix64 step folded into the running state.
        std::uint64_t z = (state_ ^ v) + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        state_ = z ^ (z >> 31);
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0x84222325cbf29ce4ULL;
};

inline void hashAppend(Hasher& h, bool v) { h.mix(v ? 1 : 0); }
inline void hashAppend(Hasher& h, std::int64_t v) { h.mix(static_cast<std::uint64_t>(v)); }
inline void hashAppend(Hasher& h, int v) { h.mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
inline void hashAppend(Hasher& h, std::uint8_t v) { h.mix(v); }
inline void hashAppend(Hasher& h, std::uint64_t v) { h.mix(v); }
inline void hashAppend(Hasher& h, double v) { h.mix(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }
void hashAppend(Hasher& h, std::string_view v);
inline void hashAppend(Hasher& h, const std::string& v) { hashAppend(h, std::string_view(v)); }

template <class E>
    requires std::is_enum_v<E>
void hashAppend(Hasher& h, E v) {
    h.mix(static_cast<std::uint64_t>(v));
}

template <class T>
void hashAppend(Hasher& h, const std::optional<T>& v) {
    hashAppend(h, v.has_value());
    if (v) hashAppend(h, *v);
}

template <class T>
void hashAppend(Hasher& h, const std::vector<T>& v) {
    h.mix(v.size());
    for (const auto& e : v) hashAppend(h, e);
}

template <class K, class V>
void hashAppend(Hasher& h, const std::map<K, V>& m) {
    h.mix(m.size());
    for (const auto& [k, v] : m) {
        hashAppend(h, k);
        hashAppend(h, v);
    }
}

template <class... Ts>
void hashAppend(Hasher& h, const std::variant<Ts...>& v) {
    h.mix(v.index());
    std::visit([&h](const auto& alternative) { hashAppend(h, alternative); }, v);
}

// Hashes any value that has a hashAppend overload.
template <class T>
std::uint64_t hashOf(const T& value) {
    Hasher h;
    hashAppend(h, value);
    return h.value();
}

// std::hash adaptor for records: std::unordered_map<Vec2, int, RecordHash>.
struct RecordHash {
    template <class T>
    std::size_t operator()(const T& value) const {
        return static_cast<std::size_t>(hashOf(value));
    }
};

}  // namespace zorva
