#pragma once
// Checks shared by the tests of the document's table rows: JSON round trips
// through text, and the failure of an object that lacks a required key.

#include "engine/Math/Hash.h"
#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorva::RowTesting {

// Written as text and read back, the value is equal and hashes alike.
template <class T>
void expectRoundTrip(const T& value) {
    T back = RecordTesting::readText<T>(Json::write(toJson(value)));
    EXPECT_EQ(back, value);
    EXPECT_EQ(hashOf(back), hashOf(value));
}

// Removing any one of `keys` from `full` fails the read with a missing-key
// error naming that key.
template <class T>
void expectKeysRequired(const boost::json::value& full, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        boost::json::value sparse = full;
        ASSERT_TRUE(sparse.as_object().erase(key)) << key;
        try {
            Json::decode<T>(sparse);
            ADD_FAILURE() << "read without \"" << key << "\"";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound) << key;
            EXPECT_EQ(e.path(), key);
        }
    }
}

// Reading fails with the given error kind, reported at `path`.
template <class T>
void expectReadFails(std::string_view text, JsonError::Kind kind, std::string_view path) {
    try {
        RecordTesting::readText<T>(text);
        ADD_FAILURE() << "read: " << text;
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        EXPECT_EQ(e.path(), path) << e.what();
    }
}

}  // namespace zorva::RowTesting
