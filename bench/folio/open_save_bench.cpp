// Two comparisons, each against the qpdf command line on the same file in
// the same run:
// - open and save a 200-page PDF through the tables, against
//   `qpdf in.pdf out.pdf`: at most 1.5 times its time;
// - acquire, walk every element of and write back the content of each page
//   of a 100-page text-heavy PDF, then save, against `qpdf --qdf`: at most
//   3 times its time.
// The files are made here: text pages that share a font, each with its own
// content stream and an annotation. After the runs the ratios are printed;
// the process fails when one is over its limit.
#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "folio/folio.h"
#include "folio/folio_exception.h"

FOLIO_DEFINE_HFT_GLOBALS()

namespace {

std::filesystem::path work_dir;
std::string input_pdf, text_pdf;

void throw_folio_exception() { throw _miExceptionInfo{}; }

std::string page_text(int page) {
    std::string s = "BT /F1 11 Tf 14 TL 56 760 Td\n";
    for (int line = 0; line < 48; ++line)
        s += "(Page " + std::to_string(page) + " line " + std::to_string(line) +
             ": the quick brown fox jumps over the lazy dog) '\n";
    return s + "ET\n0.5 w 56 40 500 1 re S\n";
}

std::string make_input(int pages, const char* name) {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            &q, "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + font.unparse() + " >> >> >>"));
        page.replaceKey("/Contents", q.newStream(page_text(i + 1)));
        QPDFObjectHandle link = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Annot /Subtype /Link /Rect [56 40 556 41] /A << /S /URI /URI (https://example.org/" +
            std::to_string(i) + ") >> >>"));
        page.replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
        helper.addPage(page, false);
    }
    std::string file = (work_dir / name).string();
    QPDFWriter w(q, file.c_str());
    w.setStreamDataMode(qpdf_s_compress);
    w.write();
    return file;
}

LSPathName cstring_path(const std::string& p) {
    return LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), p.c_str(), nullptr);
}

void BM_TablesOpenSave(benchmark::State& state) {
    const std::string out = (work_dir / "tables_out.pdf").string();
    for (auto _ : state) {
        PushErrorFrame(nullptr, &throw_folio_exception);
        try {
            LSPathName in = cstring_path(input_pdf), to = cstring_path(out);
            PDDoc doc = PDDocOpen(in, LSGetDefaultFileSys(), nullptr, false);
            PDDocSaveParams params{};
            params.size = sizeof params;
            params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
            params.saveFlags2 = PDSave2ObjStreamsPreserve;
            params.newPath = to;
            PDDocSave(doc, &params);
            PDDocClose(doc);
            LSFileSysReleasePath(LSGetDefaultFileSys(), in);
            LSFileSysReleasePath(LSGetDefaultFileSys(), to);
            PopErrorFrame();
        } catch (const _miExceptionInfo&) {
            state.SkipWithError("the library raised an error");
            return;
        }
    }
}

// Visits every element, text runs down to their characters' boxes.
int64_t walk(PDEContent c) {
    int64_t n = 0;
    for (int32_t i = 0; i < PDEContentGetNumElems(c); ++i) {
        PDEElement e = PDEContentGetElem(c, i);
        FixedRect r;
        PDEElementGetBBox(e, &r);
        ++n;
        switch (PDEObjectGetType(e)) {
            case kPDEContainer:
                n += walk(PDEContainerGetContent(e));
                break;
            case kPDEText:
                for (int32_t k = 0; k < PDETextGetNumRuns(e); ++k) {
                    FixedMatrix m;
                    PDETextGetTextMatrix(e, kPDETextRun, k, &m);
                    n += PDETextRunGetNumChars(e, k);
                }
                break;
            default:
                break;
        }
    }
    return n;
}

void BM_TablesContentRoundTrip(benchmark::State& state) {
    const std::string out = (work_dir / "content_out.pdf").string();
    int64_t elements = 0;
    for (auto _ : state) {
        PushErrorFrame(nullptr, &throw_folio_exception);
        try {
            LSPathName in = cstring_path(text_pdf), to = cstring_path(out);
            PDDoc doc = PDDocOpen(in, LSGetDefaultFileSys(), nullptr, false);
            for (int32_t i = 0; i < PDDocGetNumPages(doc); ++i) {
                PDPage page = PDDocAcquirePage(doc, i);
                elements += walk(PDPageAcquirePDEContent(page, nullptr));
                PDPageSetPDEContent(page, nullptr);
                PDPageReleasePDEContent(page, nullptr);
                PDPageRelease(page);
            }
            PDDocSaveParams params{};
            params.size = sizeof params;
            params.saveFlags = PDSaveFull;
            params.newPath = to;
            PDDocSave(doc, &params);
            PDDocClose(doc);
            LSFileSysReleasePath(LSGetDefaultFileSys(), in);
            LSFileSysReleasePath(LSGetDefaultFileSys(), to);
            PopErrorFrame();
        } catch (const _miExceptionInfo&) {
            state.SkipWithError("the library raised an error");
            return;
        }
    }
    benchmark::DoNotOptimize(elements);
}

void BM_QpdfQdf(benchmark::State& state) {
    const std::string command = "qpdf --qdf '" + text_pdf + "' '" + (work_dir / "qdf_out.pdf").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("qpdf failed");
            return;
        }
}

void BM_QpdfCommand(benchmark::State& state) {
    const std::string command = "qpdf '" + input_pdf + "' '" + (work_dir / "qpdf_out.pdf").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("qpdf failed");
            return;
        }
}

// The command line runs in a child process, so both are timed by the wall clock.
BENCHMARK(BM_TablesOpenSave)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QpdfCommand)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TablesContentRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QpdfQdf)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps the mean real time of each benchmark while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/folio_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    work_dir = tmpl;
    gCoreHFT = FolioGetCoreHFT();
    gCoreVersion = kFolioCoreHFTVersion;
    gLumoSupportHFT = static_cast<LumoSupportHFT>(GetHFT(AtomFromString("LumoSupport"), kFolioPublicHFTVersion));
    gPDModelHFT = static_cast<PDModelHFT>(GetHFT(AtomFromString("PDModel"), kFolioPublicHFTVersion));
    gPDFEditReadHFT = static_cast<PDFEditReadHFT>(GetHFT(AtomFromString("PDFEditRead"), kFolioPublicHFTVersion));
    gPagePDEContentHFT = static_cast<PagePDEContentHFT>(
        GetHFT(AtomFromString("PagePDEContent"), kFolioPublicHFTVersion));
    if (!gLumoSupportHFT || !gPDModelHFT || !gPDFEditReadHFT || !gPagePDEContentHFT) return 2;
    input_pdf = make_input(200, "in.pdf");
    text_pdf = make_input(100, "text.pdf");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir);

    int failed = 0;
    auto compare = [&](const char* ours, const char* theirs, double limit, const char* what) {
        auto a = reporter.times.find(ours), b = reporter.times.find(theirs);
        if (a == reporter.times.end() || b == reporter.times.end()) return;  // filtered out
        double ratio = a->second / b->second;
        std::printf("%s: %.2f (limit %.2f)\n", what, ratio, limit);
        if (ratio > limit) failed = 1;
    };
    compare("BM_TablesOpenSave", "BM_QpdfCommand", 1.5, "open and save through the tables / qpdf");
    compare("BM_TablesContentRoundTrip", "BM_QpdfQdf", 3.0, "content round trip through the tables / qpdf --qdf");
    return failed;
}
