// DIMTOLERANCE, DIMALTUNITS and DIMINSPECT: one prop each on the selected
// dimensions ("dimTol", "dimAlt", "dimInspect"), which the dimension drawing
// reads through DimExtras. The geometry, style and text override stay.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/DimExtras.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>

namespace zorva::DraftFeatureCommands {

namespace {

// Sets the prop on every dimension, or removes it when there is no value.
void setDimensionProp(Editor& editor, const std::vector<std::int64_t>& ids, std::string_view key,
                      const std::optional<std::string>& value) {
    for (std::int64_t id : ids)
        changeEntity(editor, id, [&](Entity& e) {
            if (value)
                e.props[std::string(key)] = *value;
            else
                e.props.erase(std::string(key));
            return true;
        });
}

// A typed number, else the default; the magnitude of either.
Task<double> dimToleranceValue(Editor& editor, std::string message, double fallback) {
    Task<Editor::NumberAnswer> asking = PromptHelpers::getReal(editor, std::move(message), fallback, {});
    const Editor::NumberAnswer answer = co_await std::move(asking);
    const std::optional<double> typed = answer.value();
    co_return typed && std::isfinite(*typed) ? *typed : fallback;
}

}  // namespace

Task<std::vector<std::int64_t>> dimensions(Editor& editor, std::string message) {
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(editor, std::move(message));
    const std::vector<std::int64_t> selected = co_await std::move(selecting);
    std::vector<std::int64_t> kept;
    for (std::int64_t id : selected)
        if (const auto index = editor.doc().entityIndex(id);
            index && editor.doc().entities[*index].geometry.as<DimensionGeom>())
            kept.push_back(id);
    editor.setSelection({});
    if (kept.empty()) throw CommandError::invalid("No dimensions selected.");
    co_return kept;
}

Task<void> dimTolBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = dimensions(editor, "Select dimensions");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    Task<std::optional<std::string>> asking = editor.getKeyword(
        "Tolerance", {"Symmetrical", "Deviation", "Limits", "Basic", "None"}, std::string("Symmetrical"));
    const std::string kind = (co_await std::move(asking)).value_or("Symmetrical");
    std::optional<std::string> value;
    if (kind == "Basic") {
        value = "basic";
    } else if (kind == "Deviation" || kind == "Limits") {
        Task<double> askingUpper = dimToleranceValue(editor, "Enter upper value", 0.1);
        const double upper = co_await std::move(askingUpper);
        Task<double> askingLower = dimToleranceValue(editor, "Enter lower value", upper);
        const double lower = co_await std::move(askingLower);
        value = (kind == "Deviation" ? "dev:" : "limits:") + fmt(std::fabs(upper), 9) + "," + fmt(std::fabs(lower), 9);
    } else if (kind != "None") {
        Task<double> askingValue = dimToleranceValue(editor, "Enter tolerance value", 0.1);
        const double t = co_await std::move(askingValue);
        value = "sym:" + fmt(std::fabs(t), 9);
    }
    setDimensionProp(editor, ids, DimExtras::toleranceProp, value);
}

Task<void> dimAltBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = dimensions(editor, "Select dimensions");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    // Asked directly, not through getReal: Enter must stay apart from a
    // typed factor, since it also suggests the inch mark as suffix.
    InputRequest factorRequest =
        PromptHelpers::promptRequest("Enter alternate units factor or", {InputRequest::Kind::distance, InputRequest::Kind::keyword},
                                     {"Inches", "Millimetres", "Off"}, fmt(1 / 25.4, 4));
    const CommandInput factorAnswer = co_await editor.ask(std::move(factorRequest));
    if (factorAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    double factor = 1 / 25.4;
    std::string suffix = "\"";
    if (const double* typed = factorAnswer.asNumber()) {
        // NaN and infinity are no factor either.
        if (!(*typed > 0) || !std::isfinite(*typed)) throw CommandError::invalid("The factor must be positive.");
        factor = *typed;
        suffix.clear();
    } else if (const std::string* keyword = factorAnswer.asKeyword()) {
        if (*keyword == "Off") {
            setDimensionProp(editor, ids, DimExtras::alternateProp, std::nullopt);
            co_return;
        }
        if (*keyword == "Millimetres") {
            factor = 25.4;
            suffix = " mm";
        }
    }
    Task<std::optional<std::int64_t>> askingDecimals = editor.getInteger("Enter decimal places", 2);
    const std::int64_t decimals = std::clamp<std::int64_t>((co_await std::move(askingDecimals)).value_or(2), 0, 8);
    Task<std::optional<std::string>> askingSuffix = editor.getString("Enter suffix", suffix);
    suffix = (co_await std::move(askingSuffix)).value_or(suffix);
    setDimensionProp(editor, ids, DimExtras::alternateProp,
                     fmt(factor, 12) + "," + std::to_string(decimals) + "," + suffix);
}

Task<void> dimInspectBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = dimensions(editor, "Select dimensions");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    Task<std::optional<std::string>> asking =
        editor.getKeyword("Inspection", {"Round", "Angular", "None", "Remove"}, std::string("Round"));
    const std::string shape = (co_await std::move(asking)).value_or("Round");
    if (shape == "Remove") {
        setDimensionProp(editor, ids, DimExtras::inspectProp, std::nullopt);
        co_return;
    }
    Task<std::optional<std::string>> askingLabel = editor.getString("Enter label (optional)", std::string());
    const std::string label = (co_await std::move(askingLabel)).value_or("");
    Task<std::optional<std::string>> askingRate = editor.getString("Enter inspection rate", std::string("100%"));
    const std::string rate = (co_await std::move(askingRate)).value_or("100%");
    setDimensionProp(editor, ids, DimExtras::inspectProp, TextCase::lower(shape) + ";" + label + ";" + rate);
}

}  // namespace zorva::DraftFeatureCommands
