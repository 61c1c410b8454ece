// The BLOCKS section: ordinary blocks into the block table, the content of
// paper-space blocks to the layouts that own them. Model-space blocks are
// not read: the ENTITIES section carries the model.

#include "engine/IO/DxfReaderState.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Blocks.h"

namespace zorva::DXFReader {

namespace {

bool dxfStartsWithAny(const std::string& upper, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (upper.starts_with(p)) return true;
    return false;
}

}  // namespace

void Reader::blocks(const std::vector<DXFRecord>& records) {
    std::size_t i = 0;
    while (i < records.size()) {
        if (records[i].type != "BLOCK") {
            ++i;  // an ENDBLK out of place, a stray entity between blocks
            continue;
        }
        const DXFRecord& head = records[i];
        std::size_t end = i + 1;
        while (end < records.size() && records[end].type != "ENDBLK") ++end;
        const std::span<const DXFRecord> body(records.data() + i + 1, end - i - 1);
        i = end + 1;

        const DXFPair* namePair = head.first(2);
        if (!namePair) namePair = head.first(3);
        const std::string name = namePair ? std::string(dxfTrim(namePair->value())) : std::string();
        const std::string upper = TextCase::upper(name);
        if (dxfStartsWithAny(upper, {"*PAPER_SPACE", "$PAPER_SPACE"})) {
            const DXFPair* ownerPair = head.first(330);
            const std::string owner = ownerPair ? TextCase::upper(dxfTrim(ownerPair->value())) : std::string();
            std::optional<std::string> layout;
            if (!owner.empty())
                for (const LayoutInfo& info : layoutInfo)
                    if (info.record == owner) {
                        layout = info.name;
                        break;
                    }
            if (!layout) layout = upper == "*PAPER_SPACE" ? activePaperLayout() : name;
            for (Entity& e : entities(body, true)) {
                e.props.erase("_paper");
                addPaper(std::move(e), *layout);
            }
            continue;
        }
        if (name.empty() || dxfStartsWithAny(upper, {"*MODEL_SPACE", "$MODEL_SPACE"})) continue;

        Block block;
        block.name = name;
        block.entities = entities(body, true);
        for (Entity& e : block.entities) e.id = doc.allocateID();
        block.basePoint = head.v2(10).value_or(Vec2{});
        if (const DXFPair* description = head.first(4)) block.description = std::string(description->value());
        doc.blocks.mut()[name] = std::move(block);
    }
}

}  // namespace zorva::DXFReader
