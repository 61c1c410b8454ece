#include "engine/Math/Format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace zorva {

void appendFmt(std::string& out, double value, int decimals) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    // Past 1100 places every double has shown all its digits.
    if (decimals < 0) decimals = 0;
    if (decimals > 1100) decimals = 1100;
    const double scale = std::pow(10.0, decimals);
    const double product = value * scale;
    // For huge values the product overflows; the value has no fraction to
    // round away then, so it is printed as it is.
    const double rounded = std::isfinite(product) ? std::round(product) / scale : value;
    char buffer[32];
    if (rounded == std::round(rounded) && std::fabs(rounded) < 1e15) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(rounded)).ptr;
        out.append(buffer, end);
        return;
    }
    if (std::isinf(rounded)) {
        out += rounded > 0 ? "inf" : "-inf";
        return;
    }
    // Fixed notation with `decimals` places, exactly as printf's %.*f; a
    // huge value needs up to 309 integer digits besides the places.
    char small[64];
    std::string large;
    char* first = small;
    char* last = small + sizeof small;
    if (std::fabs(rounded) >= 1e15 || decimals > 40) {
        large.assign(std::size_t(decimals) + 330, '\0');
        first = large.data();
        last = first + large.size();
    }
    char* end = std::to_chars(first, last, rounded, std::chars_format::fixed, decimals).ptr;
    if (std::string_view(first, std::size_t(end - first)).find('.') != std::string_view::npos) {
        while (end > first && end[-1] == '0') --end;
        if (end > first && end[-1] == '.') --end;
    }
    const std::string_view text(first, std::size_t(end - first));
    out += text == "-0" ? std::string_view("0") : text;
}

std::string fmt(double value, int decimals) {
    std::string text;
    appendFmt(text, value, decimals);
    return text;
}

}  // namespace zorva
