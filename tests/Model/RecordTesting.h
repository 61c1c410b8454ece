#pragma once
// Helpers shared by the tests of the document's records: reading a record
// from JSON text, a round trip through text, the error a bad text gives, the
// keys an object was written with, and points compared within 1e-9.

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorva::RecordTesting {

template <class T>
T readText(std::string_view text) {
    return Json::decode<T>(Json::parse(text));
}

// Written as text and read back.
template <class T>
T roundTrip(const T& value) {
    return Json::decode<T>(Json::parse(Json::write(toJson(value))));
}

// The error reading `text` as a T fails with; a read that succeeds fails the
// test.
template <class T>
JsonError readError(std::string_view text) {
    try {
        readText<T>(text);
    } catch (const JsonError& e) {
        return e;
    }
    ADD_FAILURE() << "read did not fail: " << text;
    return JsonError(JsonError::Kind::dataCorrupted, "none");
}

// The object's keys in the order they were written.
inline std::vector<std::string> keysOf(const boost::json::value& v) {
    std::vector<std::string> keys;
    for (const auto& member : v.as_object()) keys.emplace_back(member.key());
    return keys;
}

// Lists of the same length whose points agree within 1e-9.
inline void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], 1e-9)) << i << ": " << actual[i].description();
}

inline void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

}  // namespace zorva::RecordTesting
