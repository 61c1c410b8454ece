// The PDF writer and reader on large inputs.
//
//   PdfExport/N      PDFWriter::document of an N-entity plan (the plan mix)
//   PdfOpenImport    PDFFile and PDFImport::entities of a generated page of
//                    100,000 stroked paths and 10,000 texts (compare with
//                    `pdftocairo -svg` of the same page, written by
//                    PdfBenchPage to $TMPDIR/zorva-pdf-bench.pdf)

#include "bench/PlanMix.h"
#include "engine/IO/PDFImport.h"
#include "engine/IO/PDFWriter.h"
#include "engine/Model/Document.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zorva {
namespace {

const ZorvaDocument& pdfBenchPlan(int count) {
    static std::map<int, ZorvaDocument> docs;
    auto it = docs.find(count);
    if (it == docs.end()) {
        ZorvaDocument d;
        std::vector<Entity> entities;
        entities.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            Entity e;
            e.id = i + 1;
            e.layer = i % 3 == 0 ? "A-WALL" : "A-ANNO";
            e.geometry = PlanMix::geometry(i % PlanMix::kEntityCount);
            entities.push_back(std::move(e));
        }
        d.entities = SharedList<Entity>(std::move(entities));
        d.nextID = count + 1;
        it = docs.emplace(count, std::move(d)).first;
    }
    return it->second;
}

void PdfExport(benchmark::State& state) {
    const ZorvaDocument& doc = pdfBenchPlan(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = PDFWriter::document(doc).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(PdfExport)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

const std::string& pdfBenchPage() {
    static const std::string file = [] {
        std::string content;
        content.reserve(4 << 20);
        for (int i = 0; i < 100'000; ++i) {
            const double x = (i % 500) * 1.2, y = (i / 500) * 3.9;
            content += "0.2 w " + PDFWriter::n(x) + " " + PDFWriter::n(y) + " m " + PDFWriter::n(x + 1) + " " +
                       PDFWriter::n(y + 2) + " l " + PDFWriter::n(x + 0.5) + " " + PDFWriter::n(y + 3) + " l S\n";
        }
        for (int i = 0; i < 10'000; ++i)
            content += "BT /F1 2 Tf 1 0 0 1 " + PDFWriter::n((i % 100) * 6.0) + " " + PDFWriter::n((i / 100) * 7.8) +
                       " Tm (Room " + std::to_string(i) + ") Tj ET\n";
        PDFWriter::Page page(215.9, 279.4);
        page.ops = std::move(content);
        std::string bytes = PDFWriter::write({page}, "bench");
        std::ofstream(std::filesystem::temp_directory_path() / "zorva-pdf-bench.pdf", std::ios::binary) << bytes;
        return bytes;
    }();
    return file;
}

void PdfOpenImport(benchmark::State& state) {
    const std::string& bytes = pdfBenchPage();
    std::size_t count = 0;
    for (auto _ : state) {
        PDFFile pdf(bytes);
        count = PDFImport::entities(pdf, 1).size();
    }
    state.counters["entities"] = double(count);
}
BENCHMARK(PdfOpenImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorva
