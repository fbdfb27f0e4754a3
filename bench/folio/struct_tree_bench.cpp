// Building a structure tree: N elements, each with one marked-content kid,
// over N/10 pages of ten text objects, for N from 1,000 to 64,000. The time
// per element must not grow with N: the fitted complexity is printed, and
// the process fails when an element at the largest N costs more than twice
// one at the smallest.
#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "folio/folio.h"
#include "folio/folio_exception.h"

FOLIO_DEFINE_HFT_GLOBALS()

namespace {

constexpr int kPerPage = 10;
std::filesystem::path work_dir;

void throw_folio_exception() { throw _miExceptionInfo{}; }

std::string make_input(int pages) {
    std::string file = (work_dir / ("in" + std::to_string(pages) + ".pdf")).string();
    if (std::filesystem::exists(file)) return file;
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    for (int i = 0; i < pages; ++i) {
        std::string text;
        for (int line = 0; line < kPerPage; ++line)
            text += "BT /F1 11 Tf 56 " + std::to_string(760 - 20 * line) + " Td (Page " + std::to_string(i) +
                    " paragraph " + std::to_string(line) + ") Tj ET\n";
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            &q, "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + font.unparse() + " >> >> >>"));
        page.replaceKey("/Contents", q.newStream(text));
        helper.addPage(page, false);
    }
    QPDFWriter w(q, file.c_str());
    w.write();
    return file;
}

LSPathName cstring_path(const std::string& p) {
    return LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), p.c_str(), nullptr);
}

// Tags every text object of every page: a P container around it, a P
// element under the page's Sect holding it as its marked-content kid.
void tag_document(PDDoc doc) {
    PDSTreeRoot root;
    PDDocCreateStructTreeRoot(doc, &root);
    PDSElement document;
    PDSElementCreate(doc, &document);
    PDSElementSetType(document, AtomFromString("Document"));
    PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, document);
    for (int32_t i = 0; i < PDDocGetNumPages(doc); ++i) {
        PDPage page = PDDocAcquirePage(doc, i);
        PDEContent c = PDPageAcquirePDEContent(page, nullptr);
        PDSElement sect;
        PDSElementCreate(doc, &sect);
        PDSElementSetType(sect, AtomFromString("Sect"));
        PDSElementInsertKid(document, FOLIO_AFTER_LAST, sect);
        for (int k = 0; k < kPerPage; ++k) {
            PDEContainer mc = PDEContainerCreate(AtomFromString("P"), nullptr, true);
            PDEContentAddElem(PDEContainerGetContent(mc), FOLIO_AFTER_LAST, PDEElementCopy(PDEContentGetElem(c, 0), 0));
            PDEContentRemoveElem(c, 0);
            PDEContentAddElem(c, FOLIO_AFTER_LAST, mc);
            PDSElement e;
            PDSElementCreate(doc, &e);
            PDSElementSetType(e, AtomFromString("P"));
            PDSElementInsertKid(sect, FOLIO_AFTER_LAST, e);
            PDSElementInsertMCKid(e, PDPageGetCosObj(page), mc, FOLIO_AFTER_LAST);
            PDERelease(mc);
        }
        PDPageSetPDEContent(page, nullptr);
        PDPageReleasePDEContent(page, nullptr);
        PDPageRelease(page);
    }
}

void BM_AddElementsWithMarkedContent(benchmark::State& state) {
    const int elements = int(state.range(0));
    const std::string input = make_input(elements / kPerPage);
    for (auto _ : state) {
        state.PauseTiming();
        PushErrorFrame(nullptr, &throw_folio_exception);
        LSPathName in = cstring_path(input);
        PDDoc doc = nullptr;
        try {
            doc = PDDocOpen(in, LSGetDefaultFileSys(), nullptr, false);
            state.ResumeTiming();
            tag_document(doc);
            state.PauseTiming();
        } catch (const _miExceptionInfo&) {
            state.SkipWithError("the library raised an error");
        }
        if (doc) PDDocClose(doc);
        LSFileSysReleasePath(LSGetDefaultFileSys(), in);
        PopErrorFrame();
        state.ResumeTiming();
    }
    state.SetComplexityN(elements);
    state.counters["per_element"] = benchmark::Counter(
        double(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_AddElementsWithMarkedContent)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime()
    ->Complexity();

// Keeps the time per element of each size.
class PerElementReporter : public benchmark::ConsoleReporter {
public:
    std::map<int64_t, double> per_element;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.complexity_n > 0)
                per_element[r.complexity_n] = r.GetAdjustedRealTime() / double(r.complexity_n);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/struct_tree_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    work_dir = tmpl;
    gCoreHFT = FolioGetCoreHFT();
    gCoreVersion = kFolioCoreHFTVersion;
    auto hft = [](const char* name) { return GetHFT(AtomFromString(name), kFolioPublicHFTVersion); };
    gLumoSupportHFT = static_cast<LumoSupportHFT>(hft("LumoSupport"));
    gPDModelHFT = static_cast<PDModelHFT>(hft("PDModel"));
    gPDFEditReadHFT = static_cast<PDFEditReadHFT>(hft("PDFEditRead"));
    gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(hft("PDFEditWrite"));
    gPagePDEContentHFT = static_cast<PagePDEContentHFT>(hft("PagePDEContent"));
    gPDSWriteHFT = static_cast<PDSWriteHFT>(hft("PDSWrite"));
    if (!gLumoSupportHFT || !gPDModelHFT || !gPDFEditReadHFT || !gPDFEditWriteHFT || !gPagePDEContentHFT ||
        !gPDSWriteHFT)
        return 2;

    PerElementReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir);
    if (reporter.per_element.size() < 2) return 0;  // filtered to one size
    double first = reporter.per_element.begin()->second, last = reporter.per_element.rbegin()->second;
    std::printf("time per element, largest N / smallest N: %.2f (limit 2.00)\n", last / first);
    return last / first > 2.0 ? 1 : 0;
}
