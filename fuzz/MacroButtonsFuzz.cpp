// libFuzzer target: arbitrary bytes as the MACROBUTTONS variable of a
// received drawing and as a macrobuttons.json profile, then every button's
// macro checked as Run checks it. Nothing may throw or crash; buttons that
// decode write and decode back the same.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/MacroButtons.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    static CommandRegistry registry;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto decoded = MacroButtons::decode(text);

    ZorvaDocument doc;
    doc.setVariable(MacroButtons::variable, text);
    const auto buttons = MacroButtons::document(doc);
    if (buttons != decoded) std::abort();
    for (const MacroButton& b : buttons) (void)MacroButtons::validate(b.macro, registry, doc);

    ZorvaDocument written;
    MacroButtons::setDocument(buttons, written);
    if (MacroButtons::document(written) != buttons) std::abort();
    return 0;
}
