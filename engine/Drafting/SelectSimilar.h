#pragma once
// Whether one object resembles another for the select-similar command: the
// same type, plus whichever properties the user chose to compare. The choice
// is a bit set kept in the SELECTSIMILARMODE variable as its raw integer.

#include <cstdint>

namespace zorva {

struct ZorvaDocument;

namespace ObjectQuery {

struct SimilarMode {
    // Any integer is kept, so a stored value with unknown bits reads back unchanged.
    std::int64_t rawValue = 0;

    static const SimilarMode color;
    static const SimilarMode layer;
    static const SimilarMode linetype;
    static const SimilarMode ltscale;
    static const SimilarMode lineweight;
    static const SimilarMode plotStyle;  // accepted, compares nothing
    static const SimilarMode style;      // text or dimension style, hatch pattern; element material
    static const SimilarMode name;       // block or image file; element name
    static const SimilarMode defaultMode;  // layer and name

    constexpr bool contains(SimilarMode m) const { return (rawValue & m.rawValue) == m.rawValue; }
    friend constexpr SimilarMode operator|(SimilarMode a, SimilarMode b) { return {a.rawValue | b.rawValue}; }
    friend constexpr bool operator==(SimilarMode, SimilarMode) = default;
};

inline constexpr SimilarMode SimilarMode::color{1};
inline constexpr SimilarMode SimilarMode::layer{2};
inline constexpr SimilarMode SimilarMode::linetype{4};
inline constexpr SimilarMode SimilarMode::ltscale{8};
inline constexpr SimilarMode SimilarMode::lineweight{16};
inline constexpr SimilarMode SimilarMode::plotStyle{32};
inline constexpr SimilarMode SimilarMode::style{64};
inline constexpr SimilarMode SimilarMode::name{128};
inline constexpr SimilarMode SimilarMode::defaultMode{130};

// Whether the candidate resembles the reference under the mode. Entities are
// only like entities and elements only like elements; an id that names
// nothing is like nothing.
bool similar(std::int64_t reference, std::int64_t candidate, SimilarMode mode, const ZorvaDocument& doc);

}  // namespace ObjectQuery

}  // namespace zorva
