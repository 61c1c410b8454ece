// Unit formatting for lengths and angles.
//
// Feet-and-inch forms work in inches: 1000 mm is 39.37 in; architectural at
// precision 4 counts sixteenths: whole 39, 0.37 × 16 = 5.9 → 6/16 = 3/8, so
// 3 feet, 3 inches and 3/8: 3'-3 3/8". Integer conversions of values beyond
// 64 bits are undefined in C++, so such magnitudes print the em dash.

#include "engine/Drafting/UnitFormat.h"

#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace zorva {

namespace {

constexpr std::string_view unitFormatDash = "\u2014";
constexpr double unitFormatPi = 3.141592653589793;
// Beyond this magnitude floor() no longer fits a 64-bit integer safely.
constexpr double unitFormatCountLimit = 9.0e18;

// Whole text a decimal integer with an optional sign, no blanks.
std::optional<long long> unitFormatStrictInteger(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::size_t i = (*text)[0] == '+' || (*text)[0] == '-' ? 1 : 0;
    if (i == text->size() || text->size() - i > 18) return std::nullopt;
    for (std::size_t k = i; k < text->size(); ++k)
        if ((*text)[k] < '0' || (*text)[k] > '9') return std::nullopt;
    const long long v = std::stoll(text->substr(i));
    return (*text)[0] == '-' ? -v : v;
}

// d, "d", m, "'" [, s with q decimals, '"'] on the magnitude; the sign in front.
std::string unitFormatDms(double degrees, int precision) {
    const double magnitude = std::fabs(degrees);
    if (!std::isfinite(magnitude) || magnitude >= unitFormatCountLimit) return std::string(unitFormatDash);
    auto d = std::int64_t(std::floor(magnitude));
    const double minutes = (magnitude - double(d)) * 60;
    auto m = std::int64_t(std::floor(minutes));
    double s = (minutes - double(m)) * 60;
    if (s >= 59.9995) {
        ++m;
        s = 0;
    }
    if (m >= 60) {
        ++d;
        m = 0;
    }
    std::string out = degrees < 0 ? "-" : "";
    if (precision <= 0) return out + std::to_string(m >= 30 ? d + 1 : d) + "d";
    out += std::to_string(d) + "d" + std::to_string(m) + "'";
    if (precision <= 2) return out;
    return out + UnitFormat::printf("f", std::max(precision - 4, 0), s) + "\"";
}

}  // namespace

std::optional<UnitFormat::Linear> UnitFormat::linearFromRaw(long long raw) {
    if (raw < 1 || raw > 5) return std::nullopt;
    return Linear(raw);
}

std::optional<UnitFormat::Angular> UnitFormat::angularFromRaw(long long raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return Angular(raw);
}

std::string_view UnitFormat::title(Linear type) {
    switch (type) {
    case Linear::scientific: return "Scientific";
    case Linear::decimal: return "Decimal";
    case Linear::engineering: return "Engineering";
    case Linear::architectural: return "Architectural";
    case Linear::fractional: return "Fractional";
    }
    return "Decimal";
}

std::string_view UnitFormat::title(Angular type) {
    switch (type) {
    case Angular::degrees: return "Decimal degrees";
    case Angular::dms: return "Deg/Min/Sec";
    case Angular::grads: return "Grads";
    case Angular::radians: return "Radians";
    case Angular::surveyor: return "Surveyor's units";
    }
    return "Decimal degrees";
}

UnitFormat::Linear UnitFormat::linearType(const ZorvaDocument& doc) {
    const auto raw = unitFormatStrictInteger(doc.variable("LUNITS"));
    return raw ? linearFromRaw(*raw).value_or(Linear::decimal) : Linear::decimal;
}

int UnitFormat::linearPrecision(const ZorvaDocument& doc) {
    const auto raw = unitFormatStrictInteger(doc.variable("LUPREC"));
    return raw ? int(std::clamp<long long>(*raw, 0, 8)) : 2;
}

UnitFormat::Angular UnitFormat::angularType(const ZorvaDocument& doc) {
    const auto raw = unitFormatStrictInteger(doc.variable("AUNITS"));
    return raw ? angularFromRaw(*raw).value_or(Angular::degrees) : Angular::degrees;
}

int UnitFormat::angularPrecision(const ZorvaDocument& doc) {
    const auto raw = unitFormatStrictInteger(doc.variable("AUPREC"));
    return raw ? int(std::clamp<long long>(*raw, 0, 8)) : 0;
}

double UnitFormat::inchesPerUnit(Units units) {
    switch (units) {
    case Units::millimeters: return 1 / 25.4;
    case Units::centimeters: return 10 / 25.4;
    case Units::meters: return 1000 / 25.4;
    case Units::inches: return 1;
    case Units::feet: return 12;
    }
    return 1 / 25.4;
}

std::string UnitFormat::printf(std::string_view conversion, int decimals, double value) {
    char format[24];
    std::snprintf(format, sizeof format, "%%.%d%.*s", std::clamp(decimals, 0, 99), int(std::min<std::size_t>(conversion.size(), 8)),
                  conversion.data());
    char out[512];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

std::string UnitFormat::fraction(std::int64_t numerator, std::int64_t denominator) {
    if (numerator == 0 || denominator < 1) return "";
    const std::int64_t g = std::gcd(numerator, denominator);
    return std::to_string(numerator / g) + "/" + std::to_string(denominator / g);
}

std::string UnitFormat::wholeAndFraction(std::int64_t whole, const std::string& fraction) {
    if (fraction.empty()) return std::to_string(whole);
    if (whole == 0) return fraction;
    return std::to_string(whole) + " " + fraction;
}

std::string UnitFormat::linear(double value, Units units, Linear type, int precision) {
    if (!std::isfinite(value)) return std::string(unitFormatDash);
    const int p = std::clamp(precision, 0, 8);
    if (type == Linear::scientific) return printf("E", p, value);
    if (type == Linear::decimal) return printf("f", p, value);
    const double inches = value * inchesPerUnit(units);
    const double magnitude = std::fabs(inches);
    if (!std::isfinite(magnitude) || magnitude >= unitFormatCountLimit / 256) return std::string(unitFormatDash);
    const std::string sign = inches < 0 ? "-" : "";
    if (type == Linear::engineering) {
        auto feet = std::int64_t(std::floor(magnitude / 12));
        double rest = magnitude - 12 * double(feet);
        std::string restText = printf("f", p, rest);
        if (std::strtod(restText.c_str(), nullptr) >= 12) {
            ++feet;
            restText = printf("f", p, 0.0);
        }
        return sign + std::to_string(feet) + "'-" + restText + "\"";
    }
    const std::int64_t denominator = std::int64_t(1) << p;
    auto whole = std::int64_t(std::floor(magnitude));
    auto numerator = std::int64_t(std::llround((magnitude - double(whole)) * double(denominator)));
    if (numerator >= denominator) {
        ++whole;
        numerator = 0;
    }
    const std::string part = fraction(numerator, denominator);
    if (type == Linear::fractional) return sign + wholeAndFraction(whole, part) + "\"";
    return sign + std::to_string(whole / 12) + "'-" + wholeAndFraction(whole % 12, part) + "\"";
}

std::string UnitFormat::linear(double value, const ZorvaDocument& doc) {
    return linear(value, doc.units, linearType(doc), linearPrecision(doc));
}

std::string UnitFormat::angle(double radians, Angular type, int precision) {
    const int p = std::clamp(precision, 0, 8);
    const double degrees = 180 * radians / unitFormatPi;
    switch (type) {
    case Angular::degrees: return printf("f", p, degrees) + "\u00B0";
    case Angular::dms: return unitFormatDms(degrees, p);
    case Angular::grads: return printf("fg", p, degrees * 400 / 360);
    case Angular::radians: return printf("fr", p, radians);
    case Angular::surveyor: break;
    }
    if (!std::isfinite(degrees)) return std::string(unitFormatDash);
    double azimuth = std::fmod(90 - degrees, 360.0);
    if (azimuth < 0) azimuth += 360;
    bool north = true, east = true;
    double fromMeridian = azimuth;
    if (azimuth > 270) {
        east = false;
        fromMeridian = 360 - azimuth;
    } else if (azimuth > 180) {
        north = false;
        east = false;
        fromMeridian = azimuth - 180;
    } else if (azimuth > 90) {
        north = false;
        fromMeridian = 180 - azimuth;
    }
    const std::string meridian = north ? "N" : "S";
    const std::string side = east ? "E" : "W";
    if (std::fabs(fromMeridian) < 1e-9) return meridian;
    if (std::fabs(fromMeridian - 90) < 1e-9) return side;
    return meridian + " " + unitFormatDms(fromMeridian, std::max(p, 1)) + " " + side;
}

std::string UnitFormat::angle(double radians, const ZorvaDocument& doc) {
    return angle(radians, angularType(doc), angularPrecision(doc));
}

}  // namespace zorva
