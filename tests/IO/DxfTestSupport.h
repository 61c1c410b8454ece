#pragma once
// Building small DXF texts for the reader tests: a list of (code, value)
// pairs written the way files hold them, optionally inside one section.

#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfReaderState.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zorva::testing {

using DxfPairs = std::vector<std::pair<int, std::string>>;

inline std::string dxfLines(const DxfPairs& pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// One section named `name` holding the pairs, then EOF.
inline std::string dxfSection(const std::string& name, const DxfPairs& body) {
    DxfPairs all = {{0, "SECTION"}, {2, name}};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDSEC"});
    all.push_back({0, "EOF"});
    return dxfLines(all);
}

inline ZorvaDocument readEntities(const DxfPairs& body) { return DXFReader::read(dxfSection("ENTITIES", body)); }

// One record (type, then pairs) for the reader's member functions. The
// pairs' values point into `storage`, which must outlive the record.
struct DxfRecordFixture {
    std::vector<std::string> storage;
    std::vector<DXFPair> pairs;
    DXFRecord record;

    DxfRecordFixture(std::string type, const DxfPairs& list) {
        storage.reserve(list.size());
        for (const auto& p : list) storage.push_back(p.second);
        for (std::size_t i = 0; i < list.size(); ++i) pairs.push_back({list[i].first, storage[i]});
        record = DXFRecord{std::move(type), pairs};
    }
    DxfRecordFixture(const DxfRecordFixture&) = delete;
};

// The kind conversion of one record, by a fresh reader or the one given.
inline std::vector<Geometry> convertOne(const std::string& type, const DxfPairs& pairs,
                                        DXFReader::Reader* reader = nullptr) {
    DXFReader::Reader own;
    DxfRecordFixture f(type, pairs);
    return (reader ? reader : &own)->convert(f.record);
}

}  // namespace zorva::testing
