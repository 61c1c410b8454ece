#pragma once
// Lengths and angles as the user reads them, in the notation the drawing is
// set to: LUNITS/LUPREC with the document's drawing unit for lengths,
// AUNITS/AUPREC for angles. Pure functions; the document is only read.
// Lengths arrive in drawing units, angles in radians counter-clockwise from +x
// (ANGBASE and ANGDIR are not applied here).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

enum class Units;
struct ZorvaDocument;

struct UnitFormat {
    // Raw values are the LUNITS numbers.
    enum class Linear { scientific = 1, decimal = 2, engineering = 3, architectural = 4, fractional = 5 };
    // Raw values are the AUNITS numbers.
    enum class Angular { degrees = 0, dms = 1, grads = 2, radians = 3, surveyor = 4 };

    static constexpr std::array<Linear, 5> allLinear = {Linear::scientific, Linear::decimal, Linear::engineering,
                                                        Linear::architectural, Linear::fractional};
    static constexpr std::array<Angular, 5> allAngular = {Angular::degrees, Angular::dms, Angular::grads,
                                                          Angular::radians, Angular::surveyor};

    static std::optional<Linear> linearFromRaw(long long raw);
    static std::optional<Angular> angularFromRaw(long long raw);
    static std::string_view title(Linear type);
    static std::string_view title(Angular type);

    static Linear linearType(const ZorvaDocument& doc);
    static int linearPrecision(const ZorvaDocument& doc);
    static Angular angularType(const ZorvaDocument& doc);
    static int angularPrecision(const ZorvaDocument& doc);
    static double inchesPerUnit(Units units);

    static std::string linear(double value, Units units, Linear type, int precision);
    static std::string linear(double value, const ZorvaDocument& doc);
    static std::string angle(double radians, Angular type, int precision);
    static std::string angle(double radians, const ZorvaDocument& doc);

    // Shared with the dimension number formats.
    // "%." + decimals + conversion (e.g. "f", "E", "fg") applied to value.
    static std::string printf(std::string_view conversion, int decimals, double value);
    // n/d in lowest terms; empty when n is 0 or d below 1.
    static std::string fraction(std::int64_t numerator, std::int64_t denominator);
    // "w", "f" or "w f": the whole number and the fraction, either left out when empty/zero.
    static std::string wholeAndFraction(std::int64_t whole, const std::string& fraction);
};

}  // namespace zorva
