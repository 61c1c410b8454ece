#pragma once
// Document equality for memos that keep a document with a result derived
// from it.

namespace zorva {

struct ZorvaDocument;

// operator== of documents, except that tables and list subtrees both hold in
// the very same shared storage count as equal without being visited (so a
// NaN stored there equals itself): linear only in what is not shared, which
// makes the test of an unchanged document cheap.
bool equalSharing(const ZorvaDocument& a, const ZorvaDocument& b);

}  // namespace zorva
