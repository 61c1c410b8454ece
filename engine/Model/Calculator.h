#pragma once
// The engine's number calculator: arithmetic typed as text, such as
// "2*sqrt(16)+sin(30)", turned into a number. It knows numbers, + - * / ^,
// signs, parentheses, the constants pi and e and sixteen one-argument
// functions (angles in degrees). Every failure is simply no result; callers
// word their own message.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorva::CommandHelpers {

// The value of the expression in UTF-8 text, or nothing when the text is not
// one complete expression or its value is not finite. Letter case is ignored
// and spaces (U+0020 only) are removed first; tabs, line breaks and invalid
// UTF-8 are syntax errors.
std::optional<double> evaluate(std::string_view text);

// The recursive-descent parser behind evaluate, over the characters (Unicode
// scalar values) of an already lower-cased text without spaces. Each rule
// reads from pos, advances past what it consumed and gives nothing on a
// syntax error; rules are listed from lowest to highest precedence.
struct Calc {
    // Parentheses, signs and "^" together may nest this deep; deeper text
    // gives nothing instead of exhausting the stack.
    static constexpr int maxNesting = 200;

    std::u32string chars;
    std::size_t pos = 0;
    int nesting = 0;

    std::optional<double> expr();   // term (("+" | "-") term)*, left to right
    std::optional<double> term();   // power (("*" | "/") power)*, left to right
    std::optional<double> power();  // unary ("^" power)?, so ^ groups from the right
    std::optional<double> unary();  // ("-" | "+") unary | atom: a sign binds tighter than ^
    std::optional<double> atom();   // "(" expr ")" | constant | function "(" expr ")" | number

    friend bool operator==(const Calc&, const Calc&) = default;
};

}  // namespace zorva::CommandHelpers
