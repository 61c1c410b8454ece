// PDFIMPORT and PDFMARKUPS, and the "pdf" row of the import dispatch.

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/PDFImport.h"
#include "engine/Model/Document.h"

#include <memory>
#include <set>

namespace zorva::PDFImport {

namespace {

// The answers both commands share: the opened file, page, scale and origin.
struct PdfCommandAnswers {
    std::unique_ptr<PDFFile> pdf;
    int page = 1;
    double scale = 1;
    Vec2 origin;
};

Task<PdfCommandAnswers> askPdfImport(Editor& ed, double defaultScale, std::string scalePrompt,
                                     std::string originPrompt) {
    PdfCommandAnswers answers;
    Task<std::filesystem::path> pathAsk = IOCommands::path(ed, "Enter PDF file name");
    const std::filesystem::path file = co_await std::move(pathAsk);
    try {
        answers.pdf = std::make_unique<PDFFile>(FileImport::readBytes(file));
    } catch (const std::exception& e) {
        throw CommandError::invalid("Cannot read " + file.filename().string() + ": " + e.what());
    }
    const std::string pages = std::to_string(answers.pdf->pages().size());
    Task<std::optional<std::int64_t>> pageAsk = ed.getInteger("Page number (1\u2013" + pages + ")", 1);
    const auto page = co_await std::move(pageAsk);
    answers.page = int(std::clamp<std::int64_t>(page.value_or(1), INT32_MIN, INT32_MAX));
    Task<Editor::NumberAnswer> scaleAsk = PromptHelpers::getReal(ed, std::move(scalePrompt), defaultScale, {});
    const Editor::NumberAnswer scale = co_await std::move(scaleAsk);
    answers.scale = scale.value().value_or(defaultScale);
    InputRequest request;
    request.message = std::move(originPrompt);
    request.kinds = {InputRequest::Kind::point};
    request.allowEmpty = true;
    Task<CommandInput> originAsk = ed.ask(std::move(request));
    const CommandInput origin = co_await std::move(originAsk);
    if (origin.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = origin.asPoint()) answers.origin = *p;
    co_return answers;
}

Task<void> pdfImportCommand(Editor& ed) {
    Task<PdfCommandAnswers> ask = askPdfImport(ed, 1, "Drawing scale 1:", "Insertion point (page lower-left) <0,0>");
    PdfCommandAnswers answers = co_await std::move(ask);
    PDFImportOptions options;
    options.unitsPerPoint = answers.scale * (25.4 / 72) / mm(ed.doc().units);
    options.origin = answers.origin;
    std::vector<Entity> imported;
    try {
        imported = entities(*answers.pdf, answers.page, options);
    } catch (const std::exception& e) {
        throw CommandError::invalid(e.what());
    }
    if (imported.empty())
        throw CommandError::invalid("Page " + std::to_string(answers.page) +
                                    " has no vector content (a scanned page? use IMAGEATTACH).");
    // One assignment for the whole page: a page can hold a hundred thousand objects.
    std::set<std::int64_t> ids;
    std::set<std::string> layers;
    ZorvaDocument doc = ed.doc();
    for (Entity& e : imported) {
        layers.insert(e.layer);
        ids.insert(doc.add(std::move(e)));
    }
    ed.setDoc(std::move(doc));
    ed.setSelection(ids);
    std::string names;
    for (const auto& l : layers) names += (names.empty() ? "" : ", ") + l;
    ed.print("Imported " + std::to_string(ids.size()) + " object(s) from page " + std::to_string(answers.page) + ": " +
             names + ".");
}

Task<void> pdfMarkupsCommand(Editor& ed) {
    Task<PdfCommandAnswers> ask =
        askPdfImport(ed, 100, "Plot scale 1:", "Drawing point at the page's lower-left corner <0,0>");
    PdfCommandAnswers answers = co_await std::move(ask);
    PDFImportOptions options;
    options.unitsPerPoint = answers.scale * (25.4 / 72) / mm(ed.doc().units);
    options.origin = answers.origin;
    ZorvaDocument doc = ed.doc();
    const auto ids = importMarkups(*answers.pdf, answers.page, doc, options);
    if (ids.empty()) {
        ed.print("Page " + std::to_string(answers.page) + " has no comments.");
        co_return;
    }
    ed.setDoc(std::move(doc));
    ed.print("Imported " + std::to_string(ids.size()) + " markup(s) (MARKUP List to review them).");
}

}  // namespace

std::vector<CommandDef> commands() {
    return {
        CommandDef("PDFIMPORT", {"IMPORTPDF", "PDFIN"}, "Insert",
                   "Imports the vectors and text of a PDF page as drawing objects: paths with their colours and line "
                   "widths, fills as solid hatches, text (ToUnicode aware), PDF layers (optional content) as layers; "
                   "at a drawing scale and insertion point.",
                   true, pdfImportCommand),
        CommandDef("PDFMARKUPS", {"MARKUPIMPORT", "PDFCOMMENTS"}, "Collaborate",
                   "Imports the comments of a PDF page (notes, clouds/rectangles, ink, lines, highlights) as review "
                   "markups with author and date, placed with the plot scale and origin and linked to the elements "
                   "under them.",
                   true, pdfMarkupsCommand),
    };
}

void registerImport() {
    FileImport::registerReader("pdf", [](const FileImport::ImportRequest& request) {
        PDFFile pdf(FileImport::readBytes(request.file));
        std::vector<Entity> all;
        BBox2 placed;
        const std::size_t pages = pdf.pages().size();
        for (std::size_t page = 1; page <= pages; ++page) {
            PDFImportOptions options;
            // Pages side by side, 20 mm apart.
            options.origin = {placed.isEmpty() ? 0 : placed.max.x + 20, 0};
            for (Entity& e : entities(pdf, int(page), options)) {
                placed.add(GeometryOps::bounds(e.geometry));
                all.push_back(std::move(e));
            }
        }
        FileImport::ImportResult result;
        result.summary = std::to_string(all.size()) + " entities from " + std::to_string(pages) + " page(s)";
        result.document = FileImport::wrapEntities(std::move(all), false, request.reference);
        return result;
    });
}

}  // namespace zorva::PDFImport
