#pragma once
// Program paths the user has chosen at the keyboard in this session.
//
// Some document variables name a program to run (DWGCONVERTER). A drawing
// received from someone else carries its variables with it, so a stored
// path alone must never start a program: it runs only when the user has
// set that value in this session (with the setting's own command or
// SETVAR). Nothing here is saved; a new session starts with no trusted
// values.

#include <string>
#include <string_view>

namespace zorva::SessionTrust {

// Records that the user set `variable` (any case) to `value`.
void choose(std::string_view variable, std::string_view value);
// True when the user set `variable` to exactly `value` in this session.
bool chosen(std::string_view variable, std::string_view value);
// Forgets every choice (a fresh session; tests).
void forget();

}  // namespace zorva::SessionTrust
