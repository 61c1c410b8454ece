#pragma once

#include <string>

namespace zorva {

// The one formatter for every number the engine prints: the value rounded to
// `decimals` places (halves away from zero, on the double product), plain
// digits with no exponent, trailing zeros and a trailing point dropped,
// "-0" shown as "0", NaN as "NaN" and infinities as "inf" and "-inf".
// A negative count is taken as 0.
std::string fmt(double value, int decimals);

// fmt's text appended to `out`: writers of large text files format millions
// of numbers into one growing buffer without a string each.
void appendFmt(std::string& out, double value, int decimals);

}  // namespace zorva
