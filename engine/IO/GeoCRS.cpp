#include "engine/IO/GeoCRS.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/Vector.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva {

namespace {

// WGS 84 and the transverse Mercator series (Snyder), as fixed constants so
// every build projects alike.
constexpr double kGeoA = 6378137.0;
constexpr double kGeoE2 = 0.0066943799901413165;
constexpr double kGeoEp2 = 0.006739496742276434;
constexpr double kGeoK0 = 0.9996;
constexpr double kGeoM0 = 0.9983242984527954, kGeoM2 = 0.002514607060518705, kGeoM4 = 2.6390465943376213e-06,
                 kGeoM6 = 3.4180460865957878e-09;
constexpr double kGeoAM0 = 6367449.145960817;
constexpr double kGeoJ2 = 0.002518826584390675, kGeoJ4 = 3.7009490356204945e-06, kGeoJ6 = 7.447813767503831e-09,
                 kGeoJ8 = 1.703599323859595e-11;
constexpr double kGeoA1E2 = 6335439.3272928195;
constexpr double kGeoMercatorLimit = 85.05112878;

std::optional<long long> geoInteger(std::string_view digits) {
    long long v = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<GeoCRS> GeoCRS::parse(std::string_view text) {
    const std::string up = TextCase::upper(trimBlanks(text));
    const std::string_view t = up;
    if (t.empty()) return std::nullopt;
    if (t == "LOCAL" || t == "METRES" || t == "METERS") return local();
    if ((t.size() >= 5 && t.substr(t.size() - 5) == "CRS84") || t == "WGS84" || t == "WGS 84") return wgs84();
    if (t.substr(0, 3) == "UTM") {
        const std::string_view rest = trimBlanks(t.substr(3));
        std::size_t n = 0;
        while (n < rest.size() && isAsciiDigit(rest[n])) ++n;
        const auto zone = geoInteger(rest.substr(0, n));
        if (!zone || *zone < 1 || *zone > 60) return std::nullopt;
        const bool south = n < rest.size() && rest[n] == 'S';
        return utm(static_cast<int>(*zone), !south);
    }
    std::size_t start = t.size();
    while (start > 0 && isAsciiDigit(t[start - 1])) --start;
    const auto code = geoInteger(t.substr(start));
    if (!code) return std::nullopt;
    const long long c = *code;
    if (c == 3785 || c == 3857 || c == 900913) return webMercator();
    if (c == 4258 || c == 4326 || c == 4979) return wgs84();
    if (c >= 32601 && c <= 32660) return utm(static_cast<int>(c - 32600), true);
    if (c >= 32701 && c <= 32760) return utm(static_cast<int>(c - 32700), false);
    if (c >= 25828 && c <= 25838) return utm(static_cast<int>(c - 25800), true);
    return std::nullopt;
}

std::string GeoCRS::description() const {
    switch (kind) {
        case Case::utm: return "EPSG:" + std::to_string((north ? 32600 : 32700) + zone);
        case Case::wgs84: return "EPSG:4326";
        case Case::webMercator: return "EPSG:3857";
        case Case::local: return "local";
    }
    return "local";
}

GeoCRS GeoCRS::utmZone(double lon, double lat) {
    const double z = std::floor((lon + 180) / 6) + 1;
    return utm(static_cast<int>(std::clamp(z, 1.0, 60.0)), lat >= 0);
}

std::pair<double, double> GeoCRS::fromLonLat(double lon, double lat) const {
    switch (kind) {
        case Case::wgs84:
        case Case::local: return {lon, lat};
        case Case::webMercator: {
            const double phi = std::clamp(lat, -kGeoMercatorLimit, kGeoMercatorLimit) * kPi / 180;
            return {lon * kGeoA * kPi / 180, std::log(std::tan(kPi / 4 + phi / 2)) * kGeoA};
        }
        case Case::utm: break;
    }
    const double phi = lat * kPi / 180;
    const double lambda0 = (6.0 * zone - 183) * kPi / 180;
    const double dLambda = lon * kPi / 180 - lambda0;
    const double s = std::sin(phi), c = std::cos(phi);
    const double n = kGeoA / std::sqrt(1 - kGeoE2 * s * s);
    const double t = std::tan(phi) * std::tan(phi);
    const double cc = kGeoEp2 * c * c;
    const double a = dLambda * c;
    const double m = kGeoA * (kGeoM0 * phi - kGeoM2 * std::sin(2 * phi) + kGeoM4 * std::sin(4 * phi) -
                              kGeoM6 * std::sin(6 * phi));
    const double x = 500000 + kGeoK0 * n *
                                  (a + (1 - t + cc) * a * a * a / 6 +
                                   (5 - 18 * t + t * t + 72 * cc - 58 * kGeoEp2) * std::pow(a, 5) / 120);
    double y = kGeoK0 * (m + n * std::tan(phi) *
                                 (a * a / 2 + (5 - t + 9 * cc + 4 * cc * cc) * std::pow(a, 4) / 24 +
                                  (61 - 58 * t + t * t + 600 * cc - 330 * kGeoEp2) * std::pow(a, 6) / 720));
    if (!north) y += 10000000;
    return {x, y};
}

std::pair<double, double> GeoCRS::toLonLat(double x, double y) const {
    switch (kind) {
        case Case::wgs84:
        case Case::local: return {x, y};
        case Case::webMercator:
            return {x / kGeoA * 180 / kPi, (2 * std::atan(std::exp(y / kGeoA)) - kPi / 2) * 180 / kPi};
        case Case::utm: break;
    }
    const double xp = x - 500000;
    const double yp = north ? y : y - 10000000;
    const double mu = (yp / kGeoK0) / kGeoAM0;
    const double phi1 = mu + kGeoJ2 * std::sin(2 * mu) + kGeoJ4 * std::sin(4 * mu) + kGeoJ6 * std::sin(6 * mu) +
                        kGeoJ8 * std::sin(8 * mu);
    const double s = std::sin(phi1), c = std::cos(phi1);
    const double w = 1 - kGeoE2 * s * s;
    const double n1 = kGeoA / std::sqrt(w);
    const double r1 = kGeoA1E2 / std::pow(w, 1.5);
    const double t1 = std::tan(phi1) * std::tan(phi1);
    const double c1 = kGeoEp2 * c * c;
    const double d = xp / (kGeoK0 * n1);
    const double lat = phi1 - (n1 * std::tan(phi1) / r1) *
                                  (d * d / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kGeoEp2) * std::pow(d, 4) / 24 +
                                   (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kGeoEp2 - 3 * c1 * c1) *
                                       std::pow(d, 6) / 720);
    const double lambda0 = (6.0 * zone - 183) * kPi / 180;
    const double lon = lambda0 + (d - (1 + 2 * t1 + c1) * d * d * d / 6 +
                                  (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kGeoEp2 + 24 * t1 * t1) * std::pow(d, 5) / 120) /
                                     c;
    return {lon * 180 / kPi, lat * 180 / kPi};
}

Vec2 GeoMapper::map(double x, double y) const {
    if (crs.kind == GeoCRS::Case::local)
        return Vec2((x - shift.x) * 1000 / unitMM, (y - shift.y) * 1000 / unitMM);
    const auto [lon, lat] = crs.kind == GeoCRS::Case::wgs84 ? std::pair(x, y) : crs.toLonLat(x, y);
    return Vec2((lon - originLon) * kPi / 180 * kGeoA * std::cos(originLat * kPi / 180) * 1000 / unitMM,
                (lat - originLat) * kPi / 180 * kGeoA * 1000 / unitMM);
}

}  // namespace zorva
