#pragma once
// Coding records to and from Boost.JSON values. Include from .cpp files only.
//
// A record T is coded by two free functions found by argument-dependent lookup,
// declared in T's header (which needs only <boost/json/fwd.hpp>):
//
//   boost::json::value toJson(const T&);
//   void fromJson(const boost::json::value&, T&);
//
// Inside them, ObjectReader and ObjectWriter follow the engine's rules for keyed
// objects: a required key that is missing, a value of the wrong JSON type, or an
// enumeration text that names no case fails with a JsonError naming the key;
// an optional key reads as absent when missing or null, and is written only
// when present; keys that are not fields are ignored.
//
//   void fromJson(const boost::json::value& j, Vec2& v) {
//       Json::ObjectReader r(j);
//       r.required("x", v.x);
//       r.required("y", v.y);
//   }

#include "engine/Math/EnumTable.h"
#include "engine/Math/Indirect.h"
#include "engine/Math/Json.h"
#include "engine/Math/SharedList.h"

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// ---- where new values live ----------------------------------------------
//
// Coding a large drawing builds millions of small values. Inside an
// ArenaScope they are carved from one monotonic arena instead of the heap:
// a nested value moves into its parent without a copy (both share the arena),
// nothing is freed one by one, and the whole tree goes at once when the scope
// ends. Outside any scope values use the heap as usual.

namespace Json {

namespace detail {
inline thread_local boost::json::monotonic_resource* currentArena = nullptr;
}

// The storage for values built on this thread now: the innermost ArenaScope's
// arena, else the default heap storage.
inline boost::json::storage_ptr storage() {
    if (auto* arena = detail::currentArena) return boost::json::storage_ptr(arena);
    return {};
}

// Makes values built on this thread, until the scope ends, live in its arena.
// Every value built inside must be dropped (or copied out into heap storage)
// before the scope ends; scopes nest.
class ArenaScope {
public:
    ArenaScope() : previous_(detail::currentArena) { detail::currentArena = &arena_; }
    // Takes its first block from `buffer` (a caller's scratch space, often on
    // the stack), so a small tree costs no heap allocation at all.
    ArenaScope(unsigned char* buffer, std::size_t size) : arena_(buffer, size), previous_(detail::currentArena) {
        detail::currentArena = &arena_;
    }
    ~ArenaScope() { detail::currentArena = previous_; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

    boost::json::storage_ptr storage() { return boost::json::storage_ptr(&arena_); }

private:
    boost::json::monotonic_resource arena_;
    boost::json::monotonic_resource* previous_;
};

}  // namespace Json

// ---- primitives ----------------------------------------------------------

// Numbers, and the texts "inf", "-inf" and "nan" for non-finite values.
double readDouble(const boost::json::value& j);
// Integers: a JSON number with no fractional part inside the 64-bit range;
// 2.5 or 2^63 are refused, never truncated or wrapped.
std::int64_t readInt(const boost::json::value& j);

inline boost::json::value toJson(double v) { return boost::json::value(v); }
inline boost::json::value toJson(std::int64_t v) { return boost::json::value(v); }
inline boost::json::value toJson(int v) { return boost::json::value(static_cast<std::int64_t>(v)); }
inline boost::json::value toJson(std::uint8_t v) { return boost::json::value(static_cast<std::int64_t>(v)); }
inline boost::json::value toJson(bool v) { return boost::json::value(v); }
inline boost::json::value toJson(const std::string& v) {
    return boost::json::value(boost::json::string_view(v.data(), v.size()), Json::storage());
}

void fromJson(const boost::json::value& j, double& out);
void fromJson(const boost::json::value& j, std::int64_t& out);
void fromJson(const boost::json::value& j, int& out);  // also range-checked to 32 bits
void fromJson(const boost::json::value& j, std::uint8_t& out);
void fromJson(const boost::json::value& j, bool& out);
void fromJson(const boost::json::value& j, std::string& out);

[[noreturn]] void throwTypeMismatch(const boost::json::value& j, std::string_view expected);
[[noreturn]] void throwUnknownEnumText(std::string_view text, std::string_view expectedList);

// ---- enumerations --------------------------------------------------------

template <TabledEnum E>
boost::json::value toJson(E v) {
    auto name = enumName(v);
    return boost::json::value(boost::json::string_view(name.data(), name.size()), Json::storage());
}

template <TabledEnum E>
std::string enumNameList() {
    std::string list;
    for (const auto& entry : EnumTable<E>::entries) {
        if (!list.empty()) list += ", ";
        list += entry.second;
    }
    return list;
}

template <TabledEnum E>
void fromJson(const boost::json::value& j, E& out) {
    if (!j.is_string()) throwTypeMismatch(j, "a string");
    const auto& s = j.get_string();
    std::string_view text(s.data(), s.size());
    auto parsed = parseEnum<E>(text);
    if (!parsed) throwUnknownEnumText(text, enumNameList<E>());
    out = *parsed;
}

// ---- containers ----------------------------------------------------------

template <class T>
boost::json::value toJson(const std::vector<T>& v) {
    boost::json::array a(Json::storage());
    a.reserve(v.size());
    for (const auto& e : v) a.push_back(toJson(e));
    return a;
}

template <class T>
void fromJson(const boost::json::value& j, std::vector<T>& out) {
    if (!j.is_array()) throwTypeMismatch(j, "an array");
    const auto& a = j.get_array();
    std::vector<T> result;
    result.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        try {
            T element{};
            fromJson(a[i], element);
            result.push_back(std::move(element));
        } catch (const JsonError& e) {
            throw e.within("[" + std::to_string(i) + "]");
        }
    }
    out = std::move(result);
}

template <class T>
boost::json::value toJson(const std::map<std::string, T>& m) {
    boost::json::object o(Json::storage());
    o.reserve(m.size());
    for (const auto& [k, v] : m) o.emplace(k, toJson(v));
    return o;
}

template <class T>
void fromJson(const boost::json::value& j, std::map<std::string, T>& out) {
    if (!j.is_object()) throwTypeMismatch(j, "an object");
    std::map<std::string, T> result;
    for (const auto& member : j.get_object()) {
        std::string key(member.key());
        try {
            T value{};
            fromJson(member.value(), value);
            result.insert_or_assign(std::move(key), std::move(value));
        } catch (const JsonError& e) {
            throw e.within(key);
        }
    }
    out = std::move(result);
}

template <class T>
boost::json::value toJson(const Indirect<T>& v) {
    return toJson(*v);
}

template <class T>
void fromJson(const boost::json::value& j, Indirect<T>& out) {
    T value{};
    fromJson(j, value);
    out = Indirect<T>(std::move(value));
}

template <class T>
boost::json::value toJson(const SharedList<T>& list) {
    boost::json::array a(Json::storage());
    a.reserve(list.size());
    for (const auto& e : list) a.push_back(toJson(e));
    return a;
}

template <class T>
void fromJson(const boost::json::value& j, SharedList<T>& out) {
    std::vector<T> values;
    fromJson(j, values);
    out = SharedList<T>(std::move(values));
}

namespace Json {

// Reads the members of one JSON object. Each accessor decodes one key into a
// field; a failure inside the key's value is reported with the key in its path.
class ObjectReader {
public:
    explicit ObjectReader(const boost::json::value& j);

    bool has(std::string_view key) const;  // present and not null
    const boost::json::value* find(std::string_view key) const;  // null when missing (a JSON null is returned as is)
    const boost::json::object& object() const { return *object_; }

    // The key must be present (a JSON null is a type mismatch).
    template <class T>
    void required(std::string_view key, T& out) const {
        const auto* v = find(key);
        if (!v) throwMissing(key);
        decodeAt(key, *v, out);
    }
    template <class T>
    T required(std::string_view key) const {
        T out{};
        required(key, out);
        return out;
    }

    // Absent when the key is missing or null.
    template <class T>
    void optional(std::string_view key, std::optional<T>& out) const {
        const auto* v = find(key);
        if (!v || v->is_null()) {
            out.reset();
            return;
        }
        T value{};
        decodeAt(key, *v, value);
        out = std::move(value);
    }

    // The field keeps `fallback` when the key is missing or null.
    template <class T, class U>
    void orDefault(std::string_view key, T& out, U&& fallback) const {
        const auto* v = find(key);
        if (!v || v->is_null()) {
            out = std::forward<U>(fallback);
            return;
        }
        decodeAt(key, *v, out);
    }

    // The field keeps its current value when the key is missing or null.
    template <class T>
    void ifPresent(std::string_view key, T& out) const {
        const auto* v = find(key);
        if (!v || v->is_null()) return;
        decodeAt(key, *v, out);
    }

    [[noreturn]] static void throwMissing(std::string_view key);

private:
    template <class T>
    static void decodeAt(std::string_view key, const boost::json::value& v, T& out) {
        try {
            fromJson(v, out);
        } catch (const JsonError& e) {
            throw e.within(key);
        }
    }

    const boost::json::object* object_;
};

// Builds one JSON object, members in the order they are set, in the storage
// of the thread's current arena (see ArenaScope).
class ObjectWriter {
public:
    template <class T>
    ObjectWriter& set(std::string_view key, const T& value) {
        makeRoom();
        object_[key] = toJson(value);
        return *this;
    }
    template <class T>
    ObjectWriter& setOptional(std::string_view key, const std::optional<T>& value) {
        if (value) set(key, *value);
        return *this;
    }
    ObjectWriter& setValue(std::string_view key, boost::json::value value) {
        makeRoom();
        object_[key] = std::move(value);
        return *this;
    }
    boost::json::object& object() { return object_; }
    boost::json::value take() { return boost::json::value(std::move(object_)); }

private:
    // Grows from 4 members by doubling: records have two to a dozen members,
    // and the object's own growth from 1 by half again would allocate a
    // table six times for seven members. In an arena every outgrown table
    // is memory lost until the scope ends.
    void makeRoom() {
        if (object_.size() == object_.capacity()) object_.reserve(object_.capacity() < 4 ? 4 : object_.capacity() * 2);
    }

    boost::json::object object_{storage()};
};

// Decodes a whole value as T, for callers outside record coding.
template <class T>
T decode(const boost::json::value& j) {
    T out{};
    fromJson(j, out);
    return out;
}

}  // namespace Json
}  // namespace zorva
