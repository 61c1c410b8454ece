#include "engine/IO/XmlEvents.h"

#include <expat.h>

#include <climits>
#include <memory>

namespace zorva::XmlEvents {

namespace {

struct XmlReading {
    Handlers* handlers;
    XML_Parser parser;
    bool declaredEntity = false;
};

}  // namespace

std::optional<std::string> parse(std::string_view xml, Handlers& handlers) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                         &XML_ParserFree);
    if (!parser) return std::string("out of memory");
    XmlReading reading{&handlers, parser.get()};
    XML_SetUserData(parser.get(), &reading);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // Any entity declaration stops the reading: internal ones can nest into
    // exponential text, external ones would name files or addresses.
    XML_SetEntityDeclHandler(parser.get(), [](void* data, const XML_Char*, int, const XML_Char*, int,
                                              const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        auto* r = static_cast<XmlReading*>(data);
        r->declaredEntity = true;
        XML_StopParser(r->parser, XML_FALSE);
    });
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
            auto* h = static_cast<XmlReading*>(data)->handlers;
            if (h->start) h->start(name, attrs);
        },
        [](void* data, const XML_Char* name) {
            auto* h = static_cast<XmlReading*>(data)->handlers;
            if (h->end) h->end(name);
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* s, int length) {
        auto* h = static_cast<XmlReading*>(data)->handlers;
        if (h->text) h->text(std::string_view(s, static_cast<std::size_t>(length)));
    });
    // Fed in pieces that fit expat's int length.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(kPiece, xml.size() - at);
        const bool last = at + n == xml.size();
        if (XML_Parse(parser.get(), xml.data() + at, int(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            if (reading.declaredEntity) return std::string("entity declarations are not accepted");
            const char* message = XML_ErrorString(XML_GetErrorCode(parser.get()));
            return std::string(message ? message : "XML error");
        }
        at += n;
    } while (at < xml.size());
    return std::nullopt;
}

}  // namespace zorva::XmlEvents
