#pragma once
// IFC export: the options a drawing keeps for it, the GlobalIds and STEP value
// texts every IFC writer shares (BCF, COBie, STEP and ifcXML reuse them), and
// the entry that turns a document into the text of an IFC file. The writer
// itself is IFCBuilder (IFCBuilder.h).
//
// GlobalIds are never random: guid(key) hashes a key text naming the object
// ("element:12", "storey:3"...), so two exports of one drawing carry the
// same ids and files that refer to each other stay linked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct MeshGroup;

struct IFCExportOptions {
    enum class Schema { ifc2x3, ifc4, ifc4x3 };
    enum class ModelView { referenceView, designTransferView, coordinationView };

    bool georeference = true;  // the map conversion (IFC4 and IFC4X3 only)
    Schema schema = Schema::ifc4;
    ModelView modelView = ModelView::referenceView;
    bool quantities = true;  // base quantity sets

    IFCExportOptions() = default;
    IFCExportOptions(Schema schema_, ModelView view_, bool quantities_)
        : schema(schema_), modelView(view_), quantities(quantities_) {}

    // "IFC2X3", "IFC4", "IFC4X3_ADD2": the FILE_SCHEMA name.
    static std::string_view rawValue(Schema schema);
    // "ReferenceView_V1.2", "DesignTransferView_V1.0", "CoordinationView_V2.0".
    static std::string_view rawValue(ModelView view);
    // "ReferenceView", "DesignTransferView", "CoordinationView".
    static std::string_view shortName(ModelView view);
    // Exactly the raw values, no other spelling.
    static std::optional<Schema> schemaFromRaw(std::string_view raw);
    static std::optional<ModelView> viewFromRaw(std::string_view raw);

    // Upper-cased, "." and "_" removed: IFC4/IFC4ADD2/4, IFC4X3/IFC43/
    // IFC4X3ADD2/43/4X3, IFC2X3/IFC2X3TC1/2X3/IFC23/23. Nothing else.
    static std::optional<Schema> parseSchema(std::string_view text);
    // Upper-cased prefix: REF; DES or DTV; COORD or CV.
    static std::optional<ModelView> parseView(std::string_view text);
    // From IFCSCHEMA, IFCMVD, IFCQUANTITIES and IFCGEOREF.
    static IFCExportOptions from(const ZorvaDocument& doc);

    // The view the file declares: coordination for IFC2X3; for the others a
    // coordination view asked for reads as the reference view.
    ModelView effectiveView() const;
    // Bodies from meshes as triangulated face sets rather than B-reps.
    bool tessellated() const;

    friend bool operator==(const IFCExportOptions&, const IFCExportOptions&) = default;
};

namespace IFCExporter {

// The 64 digits of a GlobalId, "0" first and "$" last.
const std::array<char, 64>& guidChars();

// The 22-character GlobalId of a key text (any text, the empty one too).
std::string guid(std::string_view key);
// The IFC compression of 16 bytes into 22 characters.
std::string compress(const std::array<std::uint8_t, 16>& bytes);
// 22 characters of the alphabet, the first one of 0 to 3.
bool isValidGuid(std::string_view text);
// A STEP string literal, quotes included. Invalid UTF-8 reads as U+FFFD;
// control characters become blanks, non-ASCII characters control
// directives (X2 or X4), so no text can break a line of the file.
std::string str(std::string_view text);
// A STEP real: always one ".", never an exponent; not finite gives "0.".
std::string real(double value);

// The IFC file of the document, reduced to the model subset EXPORTFILTER
// names (the primary model when unset or unknown). The first form takes the
// options from the drawing's variables. Never throws.
std::string exportIFC(const ZorvaDocument& doc, const std::vector<MeshGroup>& meshes);
std::string exportIFC(const ZorvaDocument& doc, const std::vector<MeshGroup>& meshes,
                      const IFCExportOptions& options);

// Fills the "ifc" row of the document writer: the drawing's meshes and
// options, written atomically.
void install();

}  // namespace IFCExporter
}  // namespace zorva
