#include "engine/BIM/FamilyFiles.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

namespace zorva::FamilyFiles {

FamilyFileError::FamilyFileError(Kind kind)
    : std::runtime_error("The file is not an Velquara Zorva Tool family (.zorvafam)."), kind_(kind) {}

std::vector<FamilyDefinition> dependencies(const FamilyDefinition& family, const ZorvaDocument& doc,
                                           std::set<std::string>& seen) {
    std::vector<FamilyDefinition> out;
    for (const FamilyForm& form : family.forms) {
        if (form.kind != FamilyFormKind::nested || !form.family || form.family->starts_with("=")) continue;
        auto found = Families::family(doc, form.family);
        if (!found || !seen.insert(TextCase::lower(found->name)).second) continue;
        auto deeper = dependencies(*found, doc, seen);
        out.push_back(std::move(*found));
        std::move(deeper.begin(), deeper.end(), std::back_inserter(out));
    }
    return out;
}

std::string encode(const FamilyDefinition& family, const ZorvaDocument& doc) {
    std::set<std::string> seen{TextCase::lower(family.name)};
    const auto nested = dependencies(family, doc, seen);
    std::set<std::string> named;
    auto collect = [&](const FamilyDefinition& f) {
        for (const FamilyForm& form : f.forms)
            if (form.material) named.insert(*form.material);
        for (const FamilyParameter& p : f.parameters)
            if (p.kind == FamilyParameterKind::material) named.insert(p.value);
    };
    collect(family);
    for (const auto& f : nested) collect(f);
    boost::json::array materials;
    for (const Material& m : doc.materials)
        if (named.contains(m.name)) materials.push_back(toJson(m));
    FamilyDefinition main = family;
    main.source.reset();
    boost::json::array nestedJson;
    for (const auto& f : nested) nestedJson.push_back(toJson(f));
    boost::json::object envelope;
    envelope["app"] = "Velquara Zorva Tool";
    envelope["formatVersion"] = 1;
    envelope["family"] = toJson(main);
    envelope["nested"] = std::move(nestedJson);
    envelope["materials"] = std::move(materials);
    return Json::write(envelope, {.pretty = true, .sortKeys = true, .escapeSlashes = true, .finiteOnly = true});
}

namespace {

template <class Record>
Record familyFileRecord(const boost::json::value& j) {
    if (!j.is_object()) throw FamilyFileError();
    Record r;
    fromJson(j, r);
    return r;
}

Decoded decodeEnvelope(std::string_view bytes) {
    if (bytes.size() > kMaxFileBytes) throw FamilyFileError();
    const boost::json::value root = Json::parse(bytes);
    const auto* envelope = root.if_object();
    if (!envelope) throw FamilyFileError();
    const auto* app = envelope->if_contains("app");
    const auto* version = envelope->if_contains("formatVersion");
    const auto* family = envelope->if_contains("family");
    const auto* nested = envelope->if_contains("nested");
    const auto* materials = envelope->if_contains("materials");
    if (!app || !app->is_string() || !version || !(version->is_int64() || version->is_uint64()) || !family || !nested ||
        !nested->is_array() || !materials || !materials->is_array())
        throw FamilyFileError();
    Decoded out;
    out.family = familyFileRecord<FamilyDefinition>(*family);
    for (const auto& f : nested->get_array()) out.nested.push_back(familyFileRecord<FamilyDefinition>(f));
    for (const auto& m : materials->get_array()) out.materials.push_back(familyFileRecord<Material>(m));
    return out;
}

}  // namespace

Decoded decode(std::string_view bytes) {
    try {
        return decodeEnvelope(bytes);
    } catch (const FamilyFileError&) {
        throw;
    } catch (const std::exception&) {
        // Whatever the reader found, the user hears one thing.
        throw FamilyFileError();
    }
}

std::pair<std::string, LoadResult> load(std::string_view bytes, const std::optional<std::string>& source,
                                        ZorvaDocument& doc, bool overwriteValues) {
    Decoded file = decode(bytes);
    for (const Material& m : file.materials)
        if (!doc.material(m.name)) doc.materials.mut().push_back(m);
    for (const FamilyDefinition& f : file.nested)
        if (!Families::familyIndex(doc, f.name)) doc.families.mut().push_back(f);
    FamilyDefinition incoming = std::move(file.family);
    incoming.source = source;
    const auto index = Families::familyIndex(doc, incoming.name);
    if (!index) {
        doc.families.mut().push_back(incoming);
        return {incoming.name, LoadResult::added};
    }
    if (!overwriteValues) {
        const FamilyDefinition& existing = (*doc.families)[*index];
        for (FamilyParameter& p : incoming.parameters)
            if (!p.formula)
                if (auto old = existing.parameter(p.name)) p.value = old->value;
        for (const auto& [name, values] : existing.types) incoming.types[name] = values;
    }
    const std::string name = incoming.name;
    doc.families.mut()[*index] = std::move(incoming);
    return {name, LoadResult::replaced};
}

}  // namespace zorva::FamilyFiles
