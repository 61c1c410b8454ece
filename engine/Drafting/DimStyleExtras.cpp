// Dimension style extras: their stored text, and the number formats
// (decimal, scientific, fractional and the feet-and-inch ones) they give
// the primary value of a dimension.
//
// Feet-and-inch formats work in inches from the document's units: a 1000 mm
// length is 39.37 inches, architectural at 4 decimals counts sixteenths,
// n = round(16 × 39.37) = 630, that is 3 feet and 54 sixteenths, 3'-3 3/8".

#include "engine/Drafting/DimStyleExtras.h"

#include "engine/Drafting/DimExtras.h"
#include "engine/Drafting/UnitFormat.h"
#include "engine/Math/Format.h"
#include "engine/Math/Hash.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"
#include "engine/Render/StrokeFontStyles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorva {

namespace {

std::string keyOf(std::string_view style) { return std::string(DimStyleExtras::variablePrefix) + std::string(style); }

}  // namespace

DimStyleExtras::DimStyleExtras(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t cut = text.find(';', start);
        if (cut == std::string_view::npos) cut = text.size();
        const std::string_view piece = text.substr(start, cut - start);
        start = cut + 1;
        const auto eq = piece.find('=');
        if (piece.empty() || eq == std::string_view::npos) continue;
        const std::string key = TextValues::lower(piece.substr(0, eq));
        const std::string value(piece.substr(eq + 1));
        auto optionalText = [&]() -> std::optional<std::string> {
            if (value.empty()) return std::nullopt;
            return value;
        };
        if (key == "units") {
            units = parseEnum<UnitFormat>(TextValues::lower(value)).value_or(UnitFormat::decimal);
        } else if (key == "tol") {
            tolerance = optionalText();
        } else if (key == "alt") {
            alternate = optionalText();
        } else if (key == "fit") {
            const std::string f = TextValues::lower(value);
            fit = f == "arrows" || f == "text" || f == "both" ? f : "best";
        } else if (key == "tad") {
            textCentered = value == "0";
        } else if (key == "zin") {
            const long long bits = TextValues::integer(value).value_or(0);
            suppressLeadingZeros = (bits & 4) != 0;
            suppressTrailingZeros = (bits & 8) != 0;
        } else if (key == "rnd") {
            const double step = TextValues::number(value).value_or(0);
            roundOff = step > 0 && std::isfinite(step) ? step : 0;
        } else if (key == "txsty") {
            textStyle = optionalText();
        }
    }
}

bool DimStyleExtras::isDefault() const { return *this == DimStyleExtras(); }

DimLayout DimStyleExtras::layout() const { return DimLayout{fit, textCentered}; }

std::string DimStyleExtras::encoded() const {
    std::vector<std::string> parts;
    if (units != UnitFormat::decimal) parts.push_back("units=" + std::string(enumName(units)));
    if (tolerance && !tolerance->empty()) parts.push_back("tol=" + *tolerance);
    if (alternate && !alternate->empty()) parts.push_back("alt=" + *alternate);
    if (const std::string f = TextValues::lower(fit); f != "best") parts.push_back("fit=" + f);
    if (textCentered) parts.push_back("tad=0");
    if (const int zin = (suppressLeadingZeros ? 4 : 0) + (suppressTrailingZeros ? 8 : 0); zin)
        parts.push_back("zin=" + std::to_string(zin));
    if (roundOff > 0) parts.push_back("rnd=" + fmt(roundOff, 8));
    if (textStyle && !textStyle->empty()) parts.push_back("txsty=" + *textStyle);
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ";") + p;
    return out;
}

DimStyleExtras DimStyleExtras::get(std::string_view style, const ZorvaDocument& doc) {
    const auto text = doc.variable(keyOf(style));
    return text ? DimStyleExtras(*text) : DimStyleExtras();
}

void DimStyleExtras::set(const DimStyleExtras& extras, std::string_view style, ZorvaDocument& doc) {
    if (extras.isDefault()) {
        if (doc.variable(keyOf(style))) doc.variables.mut().erase(TextCase::upper(keyOf(style)));
        return;
    }
    doc.setVariable(keyOf(style), extras.encoded());
}

void DimStyleExtras::copy(std::string_view from, std::string_view to, ZorvaDocument& doc) { set(get(from, doc), to, doc); }

std::map<std::string, std::string> DimStyleExtras::mergedProps(const std::map<std::string, std::string>& props) const {
    std::map<std::string, std::string> out = props;
    if (tolerance) out.emplace(std::string(DimExtras::toleranceProp), *tolerance);
    if (alternate) out.emplace(std::string(DimExtras::alternateProp), *alternate);
    return out;
}

std::string DimStyleExtras::zeros(std::string text) const {
    if (suppressTrailingZeros && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (suppressLeadingZeros && text.starts_with("0.") && text.size() > 2) text.erase(0, 1);
    return text;
}

std::string DimStyleExtras::fraction(std::int64_t numerator, std::int64_t denominator) {
    return zorva::UnitFormat::fraction(numerator, denominator);
}

std::string DimStyleExtras::format(double value, std::int64_t decimals, double unitMM) const {
    const double v = roundOff > 0 ? std::round(value / roundOff) * roundOff : value;
    const int d = int(std::clamp<std::int64_t>(decimals, 0, 8));
    const double a = std::fabs(v);
    const double x = unitMM * a / 25.4;
    // Counts beyond 64 bits (or not finite) have no feet-and-inch text: such
    // values keep the decimal form.
    const bool countable = std::isfinite(x) && x * 256 * 12 < 9.0e18;
    std::string t;
    UnitFormat format = units;
    if ((format == UnitFormat::fractional || format == UnitFormat::architectural || format == UnitFormat::engineering) &&
        !countable)
        format = UnitFormat::decimal;
    switch (format) {
    case UnitFormat::decimal: t = zeros(DimensionRenderer::number(a, d)); break;
    case UnitFormat::scientific: t = zorva::UnitFormat::printf("E", d, a); break;
    case UnitFormat::fractional: {
        const std::int64_t m = std::int64_t(1) << d;
        const auto n = std::int64_t(std::llround(double(m) * x));
        t = zorva::UnitFormat::wholeAndFraction(n / m, fraction(n % m, m));
        break;
    }
    case UnitFormat::architectural: {
        const std::int64_t m = std::int64_t(1) << d;
        const auto n = std::int64_t(std::llround(double(m) * x));
        const std::int64_t feet = n / (12 * m), rem = n - feet * 12 * m;
        const std::string inches = zorva::UnitFormat::wholeAndFraction(rem / m, fraction(rem % m, m));
        if (feet == 0 && suppressLeadingZeros) t = inches + "\"";
        else if (rem == 0 && suppressTrailingZeros) t = std::to_string(feet) + "'";
        else t = std::to_string(feet) + "'-" + inches + "\"";
        break;
    }
    case UnitFormat::engineering: {
        auto feet = std::int64_t(std::floor(x / 12));
        double inches = x - 12 * double(feet);
        if (TextValues::number(zorva::UnitFormat::printf("f", d, inches)).value_or(0) >= 12) {
            ++feet;
            inches = 0;
        }
        const std::string inchText = zeros(DimensionRenderer::number(inches, d));
        if (feet == 0 && suppressLeadingZeros) t = inchText + "\"";
        else t = std::to_string(feet) + "'-" + inchText + "\"";
        break;
    }
    }
    return v < 0 ? "-" + t : t;
}

std::string DimStyleExtras::primaryText(const DimensionGeom& dimension, const DimStyle& style, double unitMM) const {
    if (units == UnitFormat::decimal && !suppressLeadingZeros && !suppressTrailingZeros && !(roundOff > 0))
        return DimensionRenderer::formatted(dimension, style);
    const double value = DimensionRenderer::measurement(dimension);
    std::string figure;
    if (dimension.kind == DimKind::angular) {
        figure = zeros(DimensionRenderer::number(value * 180 / 3.141592653589793, style.decimals)) + "\u00B0";
    } else {
        figure = format(value * style.linearScale, style.decimals, unitMM);
        if (dimension.kind == DimKind::radius) figure = "R" + figure;
        else if (dimension.kind == DimKind::diameter) figure = "\u00D8" + figure;
        else if (dimension.kind == DimKind::arcLength) figure = "\u2312" + figure;
    }
    const std::string measured = style.prefix + figure + style.suffix;
    if (!dimension.textOverride || dimension.textOverride->empty()) return measured;
    std::string out;
    const std::string& o = *dimension.textOverride;
    for (std::size_t i = 0; i < o.size();) {
        if (o.compare(i, 2, "<>") == 0) {
            out += measured;
            i += 2;
        } else {
            out += o[i++];
        }
    }
    return out;
}

std::string DimStyleExtras::text(const DimensionGeom& dimension, const std::map<std::string, std::string>& props,
                                 const ZorvaDocument& doc) {
    const DimStyle& style = doc.dimStyle(dimension.style);
    const DimStyleExtras extras = get(style.name, doc);
    DimensionGeom withText = dimension;
    withText.textOverride = extras.primaryText(dimension, style, mm(doc.units));
    return DimExtras::text(withText, style, extras.mergedProps(props));
}

bool DimStyleExtras::needsCustomRendering(const Entity& entity, const DimensionGeom& dimension, const ZorvaDocument& doc) {
    if (DimExtras::has(entity)) return true;
    if (!get(doc.dimStyle(dimension.style).name, doc).isDefault()) return true;
    const auto standard = TextStyleFonts::style("Standard", doc);
    return standard && TextStyleFonts::usesStrokes(*standard, doc);
}

void hashAppend(Hasher& h, const DimStyleExtras& v) {
    hashAppend(h, std::string(enumName(v.units)));
    hashAppend(h, v.tolerance);
    hashAppend(h, v.alternate);
    hashAppend(h, v.fit);
    hashAppend(h, v.textCentered);
    hashAppend(h, v.suppressLeadingZeros);
    hashAppend(h, v.suppressTrailingZeros);
    hashAppend(h, v.roundOff);
    hashAppend(h, v.textStyle);
}

}  // namespace zorva
