#pragma once
// Ready-made family definitions to start from: one per family category of
// the family editor, door and window families for wall openings built from
// a style, and a profile family made from a drawn outline. Every number is
// a text in the family expression language, so the results flex like any
// family. Nothing here reads or changes a document, and nothing fails.

#include "engine/Math/Vector.h"
#include "engine/Model/Families.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::FamilyTemplates {

inline constexpr std::array<std::string_view, 5> doorStyles = {"Single", "Double", "Glazed", "Panelled", "DoubleGlazed"};
inline constexpr std::array<std::string_view, 4> windowStyles = {"Grid", "Casement", "Fixed", "Transom"};
inline constexpr std::array<std::string_view, 10> categories = {"Generic", "Furniture", "Casework", "Lighting", "Door",
                                                                 "Window",  "Profile",   "Tag",      "Annotation",
                                                                 "TitleBlock"};

// The starting family of a category (any letter case; unknown categories
// give the generic box with the category capitalised).
FamilyDefinition familyTemplate(const std::string& name, std::string_view category);
// A door: frame, leaves arrayed by Leaves, glazing and raised panels switched
// by the style's Glazed and Panels values, a handle.
FamilyDefinition door(const std::string& name, std::string_view style, double width, double height);
// A window: frame with sill rail, mullions and transoms arrayed by Columns
// and Rows, glass, exterior sill. "Fixed" has one column, "Transom" at
// least two rows.
FamilyDefinition window(const std::string& name, std::string_view style, double width, double height, int columns,
                        int rows);
// An outline normalised to the unit square and scaled by Width and Height.
FamilyDefinition profile(const std::string& name, const std::vector<Vec2>& points, double width, double height);
// Jambs and head, and the sill rail when asked.
std::vector<FamilyForm> frame(bool sill);

}  // namespace zorva::FamilyTemplates
