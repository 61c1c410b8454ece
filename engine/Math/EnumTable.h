#pragma once
// Raw texts of plain enumerations. An enumeration E gets its texts by
// specialising EnumTable<E> with an `entries` array of {case, "text"} pairs in
// declaration order; enumName and parseEnum then work for it, and so does its
// JSON coding (JsonCoding.h). The text is the case name unless the record's
// format says otherwise; matching is exact and case-sensitive.

#include <optional>
#include <string_view>
#include <utility>

namespace zorva {

template <class E>
struct EnumTable;  // specialise: static constexpr std::pair<E, std::string_view> entries[] = {...};

template <class E>
concept TabledEnum = requires { EnumTable<E>::entries; };

template <TabledEnum E>
constexpr std::string_view enumName(E value) {
    for (const auto& [e, text] : EnumTable<E>::entries)
        if (e == value) return text;
    return {};
}

template <TabledEnum E>
constexpr std::optional<E> parseEnum(std::string_view text) {
    for (const auto& [e, name] : EnumTable<E>::entries)
        if (name == text) return e;
    return std::nullopt;
}

}  // namespace zorva
