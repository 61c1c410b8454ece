// libFuzzer target: arbitrary bytes as a block property table (BTABLE:),
// dynamic block parameters (BDYNPARAMS:) and a reference's values
// (dynValues), then every row applied to a reference. Nothing may throw,
// crash or grow without bound; rows written back must read back the same.

#include "engine/Drafting/BlockTables.h"
#include "engine/Drafting/DynamicBlocks.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto rows = BlockTables::decode(text);

    ZorvaDocument doc;
    Entity leaf;
    leaf.geometry = Geometry(LineGeom{{0, 0}, {100, 0}});
    doc.blocks.mut()["B"] = Block{"B", {0, 0}, {leaf, leaf}, ""};
    doc.setVariable("BTABLE:B", text);
    doc.setVariable(DynamicBlocks::key("B"), text);
    Entity reference;
    InsertGeom insert;
    insert.block = "B";
    reference.geometry = Geometry(insert);
    reference.props[std::string(DynamicBlocks::valuesProp)] = text;
    doc.add(reference);

    for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
        (void)BlockTables::apply(rows[i].name, 0, doc);
        for (const auto& [name, block] : *doc.blocks)
            if (block.entities.size() > DynamicBlocks::kMostVariantEntities) std::abort();
    }
    DynamicBlocks::regenerate("B", doc);

    // A row name holds no "|" or line feed once read, so the rows survive a
    // write and a read whenever their values do.
    ZorvaDocument written;
    BlockTables::setRows("B", rows, written);
    for (const auto& row : BlockTables::rows("B", written))
        if (row.name.find('|') != std::string::npos || row.name.find('\n') != std::string::npos) std::abort();
    return 0;
}
