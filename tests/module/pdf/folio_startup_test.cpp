// A start of the PDF library that fails partway: what was started is ended
// again, newest first, and the next start begins from nothing.
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/folio_loader.h"
#include "pdf/folio_startup.h"
#include "pdf/folio_support.h"
#include "pdf_test_support.h"
#include "windows.h"

using namespace pdf_test;

namespace {

std::vector<std::string> gCalls;
FolioSupportLibraries gReal;
std::string gFailAt;        // the step that fails
bool gFailByThrow = false;  // as the broker client does, or by answering 0

bool Fails(const char* step) {
    gCalls.push_back(std::string(step) + "+");
    if (gFailAt != step) return false;
    if (gFailByThrow) throw std::runtime_error("broker interface missing");
    return true;
}
void Ended(const char* step) { gCalls.push_back(std::string(step) + "-"); }

TUKGetProcFn TukStart(TUKAllocHook a, TUKFreeHook f, void* r1, void* r2, void* r3, void* r4, void* r5, void* r6,
                      void* r7, int32_t generation, int32_t flags) {
    if (Fails("TUK")) return nullptr;
    return gReal.TUKInitialize4(a, f, r1, r2, r3, r4, r5, r6, r7, generation, flags);
}
int32_t TukEnd() {
    Ended("TUK");
    return gReal.TUKTerminate();
}
int32_t TintStart(TUKGetProcFn b, int32_t f) { return Fails("Tint") ? 0 : gReal.TintInitialize(b, f); }
void TintEnd() { Ended("Tint"), gReal.TintTerminate(); }
int32_t QuillStart(TUKGetProcFn b, int32_t v, void* r1, void* r2) {
    return Fails("Quill") ? 0 : gReal.QuillInitialize(b, v, r1, r2);
}
void QuillEnd() { Ended("Quill"), gReal.QuillTerminate(); }
int32_t MosaicStart(void* callbacks) { return Fails("Mosaic") ? 1 : gReal.MosaicLibInit(callbacks); }
void MosaicEnd() { Ended("Mosaic"), gReal.MosaicLibShutDown(); }
int32_t OchreStart(TUKGetProcFn b) { return Fails("Ochre") ? 0 : gReal.Ochre_Initialize(b); }
void OchreEnd() { Ended("Ochre"), gReal.Ochre_Terminate(); }
int32_t FontwellStart(TUKGetProcFn b, int32_t v, void* r, void* record) {
    return Fails("Fontwell") ? 0 : gReal.FWInit(b, v, r, record);
}
void FontwellEnd() { Ended("Fontwell"), gReal.FWCleanup(); }
int32_t UtilsStart(TUKGetProcFn b) { return Fails("Utils") ? 0 : gReal.TUKUtilsInitialize(b); }
void UtilsEnd() { Ended("Utils"), gReal.TUKUtilsTerminate(); }

class FolioStartupTest : public PdfTest {
protected:
    void SetUp() override {
        PdfTest::SetUp();
        std::u16string folder = windows_path(smelter_dir());
        ASSERT_TRUE(LoadSupportLibraries(folder.c_str()));
        SetDllDirectoryW(folder.c_str());
        folio_ = LoadLibraryW((folder + u"\\TorvaneFolio.dll").c_str());
        SetDllDirectoryW(nullptr);
        ASSERT_NE(folio_, nullptr);
        gReal = gFolioSupport;
        FolioSupportLibraries& s = gFolioSupport;
        s.TUKInitialize4 = &TukStart;
        s.TUKTerminate = &TukEnd;
        s.TintInitialize = &TintStart;
        s.TintTerminate = &TintEnd;
        s.QuillInitialize = &QuillStart;
        s.QuillTerminate = &QuillEnd;
        s.MosaicLibInit = &MosaicStart;
        s.MosaicLibShutDown = &MosaicEnd;
        s.Ochre_Initialize = &OchreStart;
        s.Ochre_Terminate = &OchreEnd;
        s.FWInit = &FontwellStart;
        s.FWCleanup = &FontwellEnd;
        s.TUKUtilsInitialize = &UtilsStart;
        s.TUKUtilsTerminate = &UtilsEnd;
        data_.size = sizeof data_;
        data_.folioModule = folio_;
        FillFolioInitData(&data_);
    }
    void TearDown() override {
        while (FolioInitCount() > 0) FolioTerm();
        FreeFolioInitData(&data_);
        if (folio_) FreeLibrary(folio_);
        gFolioSupport = gReal;
        FreeSupportLibraries();
        PdfTest::TearDown();
    }
    HMODULE folio_ = nullptr;
    FolioInitData data_{};
};

TEST_F(FolioStartupTest, AFailedStepUndoesTheStepsBeforeItNewestFirst) {
    struct Case {
        const char* failAt;
        bool byThrow;
        std::vector<std::string> calls;
    } cases[] = {
        {"TUK", true, {"TUK+"}},
        {"Quill", true, {"TUK+", "Tint+", "Quill+", "Tint-", "TUK-"}},
        {"Ochre", false, {"TUK+", "Tint+", "Quill+", "Mosaic+", "Ochre+", "Mosaic-", "Quill-", "Tint-", "TUK-"}},
        {"Utils",
         true,
         {"TUK+", "Tint+", "Quill+", "Mosaic+", "Ochre+", "Fontwell+", "Utils+", "Fontwell-", "Ochre-", "Mosaic-",
          "Quill-", "Tint-", "TUK-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        gCalls.clear();
        gFailAt = c.failAt;
        gFailByThrow = c.byThrow;
        EXPECT_EQ(FolioInit(&data_), -1);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(FolioInitCount(), 0);
        EXPECT_EQ(gReal.TUKGetGetProcAddress(), nullptr) << "no broker left running";
        EXPECT_EQ(FolioModuleHandle(), nullptr);
        for (const char16_t* m : {u"Tint.DLL", u"TUK.DLL", u"TorvaneFolio.dll"})
            EXPECT_NE(GetModuleHandleW(m), nullptr);

        // The next start runs every step again, from the first.
        gFailAt.clear();
        gCalls.clear();
        EXPECT_EQ(FolioInit(&data_), 0);
        EXPECT_EQ(gCalls.front(), "TUK+");
        EXPECT_EQ(gCalls.back(), "Utils+");
        EXPECT_EQ(FolioInitCount(), 1);
        FolioTerm();
        EXPECT_EQ(FolioInitCount(), 0);
    }
}

TEST_F(FolioStartupTest, OnlyTheFirstCallStartsAndABadRecordStartsNothing) {
    gCalls.clear();
    FolioInitData bad = data_;
    bad.size = 4;
    EXPECT_EQ(FolioInit(&bad), -1);
    EXPECT_EQ(FolioInit(nullptr), -1);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(FolioInitCount(), 0);
    EXPECT_EQ(FolioInit(&data_), 0);
    size_t started = gCalls.size();
    EXPECT_EQ(FolioInit(&data_), 0);
    EXPECT_EQ(gCalls.size(), started);
    EXPECT_EQ(FolioInitCount(), 2);
    FolioTerm();
    EXPECT_EQ(gCalls.size(), started) << "still one user left";
    FolioTerm();
    EXPECT_EQ(gCalls.back(), "TUK-");
}

}  // namespace
