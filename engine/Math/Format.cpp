#include "engine/Math/Format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zorva {

std::string fmt(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    // Past 1100 places every double has shown all its digits.
    if (decimals < 0) decimals = 0;
    if (decimals > 1100) decimals = 1100;
    const double scale = std::pow(10.0, decimals);
    const double product = value * scale;
    // For huge values the product overflows; the value has no fraction to
    // round away then, so it is printed as it is.
    const double rounded = std::isfinite(product) ? std::round(product) / scale : value;
    if (rounded == std::round(rounded) && std::fabs(rounded) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(rounded));
    }
    // %f never uses an exponent and always prints '.' because the engine
    // never switches the C library away from the "C" locale.
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, rounded);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, rounded);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace zorva
