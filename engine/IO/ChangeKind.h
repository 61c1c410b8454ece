#pragma once
// The kind of one difference between two versions of a drawing.

#include "engine/Math/EnumTable.h"

namespace zorva {

enum class ChangeKind { added, removed, modified, unchanged };

template <>
struct EnumTable<ChangeKind> {
    static constexpr std::pair<ChangeKind, std::string_view> entries[] = {
        {ChangeKind::added, "added"},
        {ChangeKind::removed, "removed"},
        {ChangeKind::modified, "modified"},
        {ChangeKind::unchanged, "unchanged"},
    };
};

}  // namespace zorva
