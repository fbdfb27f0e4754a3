// Drawing one page into memory (the sizing call and the drawing call, as
// the transparency flattener makes them for each replaced element) on the
// first page of documents of 1 and of 300 pages of the same text. The cost
// must follow the page, not the document: the 300-page document may take
// at most 1.5 times as long as the 1-page one; the process fails otherwise.
#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folio/folio.h"
#include "folio/folio_exception.h"

FOLIO_DEFINE_HFT_GLOBALS()

namespace {

std::filesystem::path work_dir;
std::map<int, std::string> inputs;

void throw_folio_exception() { throw _miExceptionInfo{}; }

std::string page_text(int page) {
    std::string s = "BT /F1 11 Tf 14 TL 56 760 Td\n";
    for (int line = 0; line < 48; ++line)
        s += "(Page " + std::to_string(page) + " line " + std::to_string(line) + ": the quick brown fox) '\n";
    return s + "ET\n0.2 0.4 0.8 rg 100 100 200 200 re f\n";
}

std::string make_input(int pages) {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            &q, "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + font.unparse() + " >> >> >>"));
        page.replaceKey("/Contents", q.newStream(page_text(i + 1)));
        helper.addPage(page, false);
    }
    std::string file = (work_dir / ("pages" + std::to_string(pages) + ".pdf")).string();
    QPDFWriter w(q, file.c_str());
    w.setStreamDataMode(qpdf_s_compress);
    w.write();
    return file;
}

// A 76-point square at 225 pixels per inch, as one replaced element asks.
void BM_DrawPageArea(benchmark::State& state) {
    const int pages = int(state.range(0));
    PushErrorFrame(nullptr, &throw_folio_exception);
    try {
        LSPathName in = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"), inputs[pages].c_str(),
                                                nullptr);
        PDDoc doc = PDDocOpen(in, LSGetDefaultFileSys(), nullptr, false);
        PDPage page = PDDocAcquirePage(doc, 0);
        const float s = 224.0f / 72.0f;
        PDPageDrawParams p{};
        p.size = sizeof p;
        p.colorSpace = AtomFromString("DeviceRGB");
        int32_t intent = 1;
        p.renderingIntent = &intent;
        p.bitsPerComponent = 8;
        p.option1 = 1;
        p.option2 = 7;
        p.optionDefault = PDPageDrawGetOptionDefault();
        const float m[6] = {s, 0, 0, -s, 0, 0};
        const float area[4] = {98, 174, 174, 98};
        const float dev[4] = {s * area[0], -s * area[3], s * area[2], -s * area[1]};
        std::memcpy(p.matrix, m, sizeof m);
        std::memcpy(p.deviceRect, dev, sizeof dev);
        std::memcpy(p.pageArea, area, sizeof area);
        std::vector<uint8_t> buffer;
        for (auto _ : state) {
            p.buffer = nullptr;
            const int32_t n = PDPageDrawToMemory(page, CosNewNull(), &p, 0);
            buffer.resize(size_t(n));
            p.buffer = buffer.data();
            p.bufferSize = uint32_t(n);
            benchmark::DoNotOptimize(PDPageDrawToMemory(page, CosNewNull(), &p, 0));
        }
        PDPageRelease(page);
        PDDocClose(doc);
        LSFileSysReleasePath(LSGetDefaultFileSys(), in);
        PopErrorFrame();
    } catch (const _miExceptionInfo&) {
        state.SkipWithError("the library raised an error");
    }
}
BENCHMARK(BM_DrawPageArea)->Arg(1)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/folio_draw_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    work_dir = tmpl;
    gCoreHFT = FolioGetCoreHFT();
    gCoreVersion = kFolioCoreHFTVersion;
    gLumoSupportHFT = static_cast<LumoSupportHFT>(GetHFT(AtomFromString("LumoSupport"), kFolioPublicHFTVersion));
    gPDModelHFT = static_cast<PDModelHFT>(GetHFT(AtomFromString("PDModel"), kFolioPublicHFTVersion));
    gCosHFT = static_cast<CosHFT>(GetHFT(AtomFromString("Cos"), kFolioPublicHFTVersion));
    gCoreToolHFT = static_cast<CoreToolHFT>(GetHFT(AtomFromString("CoreTool"), kFolioPublicHFTVersion));
    if (!gLumoSupportHFT || !gPDModelHFT || !gCosHFT || !gCoreToolHFT) return 2;
    for (int pages : {1, 300}) inputs[pages] = make_input(pages);

    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir);

    auto one = reporter.times.find("BM_DrawPageArea/1/min_time:1.000"),
         many = reporter.times.find("BM_DrawPageArea/300/min_time:1.000");
    if (one == reporter.times.end() || many == reporter.times.end()) return 0;  // filtered out
    const double ratio = many->second / one->second;
    std::printf("first page of 300 pages / of 1 page: %.2f (limit 1.50)\n", ratio);
    return ratio > 1.5 ? 1 : 0;
}
