/*
 * Checks how CScribex settles the name of the PDF, together with the helpers it draws on.
 * GetFinalPdfName runs against fakes of the application, the presentation and the product; it
 * keeps the name from the settings or gets one from the product's save dialog, and returns 0 on
 * success and -2 for a cancel. The other tests cover URL detection, share names, placeholders and
 * the options object handed to that dialog.
 */
#include "support/output_name.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "conversion_fakes.h"
#include "support_test_support.h"

namespace {

using support_test::Args;
using support_test::ConversionFakes;

std::u16string windows_path(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }

// The product's save dialog, answering `chosen` and keeping its arguments.
struct SaveDialog {
    Args args;
    std::u16string chosen = u"Z:\\out\\chosen.pdf";
    // The handler keeps a pointer to this object, so a SaveDialog must stay in place for as long
    // as its fakes may be called.
    explicit SaveDialog(ConversionFakes& fakes) {
        fakes.product->by_id(11, [this](const Args& a, _variant_t& out) {
            args = a;
            out = _variant_t(chosen.c_str());
            return S_OK;
        });
    }
};

struct OutputName : ::testing::Test {
    // Connects the fakes first, then sets the presentation. The added reference is for
    // s.presentation, apart from the one the fakes hold.
    void make(CScribex& s, ConversionFakes& fakes) {
        fakes.wire(s);
        s.presentation = fakes.pres;
        fakes.pres->AddRef();
    }
};

TEST_F(OutputName, SilentRequestKeepsTheSettingsName) {
    ConversionFakes fakes;
    SaveDialog dialog(fakes);
    CScribex s;
    make(s, fakes);
    // A silent request never reaches the dialog. The given final name stays untouched, and the
    // conversion writes to a temporary name, which becomes outputName.
    s.silentRequest = 1;
    s.options.finalPdfName = u"Z:\\given\\name.pdf";
    EXPECT_EQ(s.GetFinalPdfName(), 0);
    EXPECT_EQ(std::u16string(s.options.finalPdfName), u"Z:\\given\\name.pdf");
    EXPECT_GT(s.options.tempPdfName.length(), 0u);
    EXPECT_EQ(std::u16string(s.outputName), std::u16string(s.options.tempPdfName));
    EXPECT_TRUE(dialog.args.empty());
}

// A web document's dialog gets no folder and the name with .pdf for its
// extension; its characters arrive as they are.
TEST_F(OutputName, WebDocumentKeepsItsName) {
    ConversionFakes fakes(u"HTTPS://example.org/decks", u"Übersicht €.pptx");
    SaveDialog dialog(fakes);
    CScribex s;
    make(s, fakes);
    // -1 asks for the dialog, so its second argument, the show flag, arrives as 1 below.
    s.options.promptForFileName = -1;
    EXPECT_EQ(s.GetFinalPdfName(), 0);
    EXPECT_EQ(s.attachGate, 1);
    ASSERT_EQ(dialog.args.size(), 4u);
    EXPECT_EQ(std::u16string(dialog.args[0].bstrVal), u"");
    EXPECT_EQ(long(dialog.args[1]), 1);
    EXPECT_EQ(std::u16string(dialog.args[2].bstrVal), u"Übersicht €.pdf");
    EXPECT_EQ(dialog.args[3].vt, VT_UNKNOWN);
    EXPECT_EQ(std::u16string(s.options.finalPdfName), dialog.chosen);
}

TEST_F(OutputName, IsHttpUrl) {
    struct Case {
        const char16_t* text;
        bool web;
    } cases[] = {{u"https://a.b/c.pptx", true},
                 {u"HTTP://a.b/c", true},
                 {u"http://ab", false},
                 {u"Z:\\http.pptx", false},
                 {u"ftp://a.b/c.pptx", false}};
    for (const Case& c : cases) EXPECT_EQ(IsHttpUrl(c.text), c.web) << win::to_utf8(c.text);
}

// Without the prompt the dialog is shown only when a PDF of that name
// exists and the user does not want it replaced.
TEST_F(OutputName, DefaultNameAsksBeforeReplacing) {
    auto dir = support_test::scratch() / "beside";
    std::filesystem::create_directories(dir);
    // The show column is the flag the dialog receives. With no old PDF it is 0 and no question is
    // asked; with one, IDNO gives 1 so that the user can pick another name, and IDYES gives 0.
    struct Case {
        bool existing;
        int answer;
        long show;
    } cases[] = {{false, IDYES, 0}, {true, IDNO, 1}, {true, IDYES, 0}};
    for (const Case& c : cases) {
        // The folder outlives a round, so the file is removed first and the existing column alone
        // decides whether it is there.
        std::filesystem::remove(dir / "deck.pdf");
        if (c.existing) std::ofstream(dir / "deck.pdf") << "old";
        ConversionFakes fakes(windows_path(dir), u"deck.pptx");
        // String 3226 is the question whether to replace the file; its placeholder is filled with
        // the full path, as the recorded box shows.
        fakes.strings->by_id(1, [](const Args& a, _variant_t& out) {
            out = _variant_t(long(a.at(0)) == 3226 ? u"Replace %s?" : u"caption");
            return S_OK;
        });
        fakes.boxAnswer = c.answer;
        SaveDialog dialog(fakes);
        CScribex s;
        make(s, fakes);
        s.options.promptForFileName = 0;
        EXPECT_EQ(s.GetFinalPdfName(), 0);
        // The dialog is called even when it is not to be shown; the flag tells it so, and it still
        // supplies the name.
        ASSERT_EQ(dialog.args.size(), 4u);
        EXPECT_EQ(long(dialog.args[1]), c.show);
        EXPECT_EQ(std::u16string(dialog.args[2].bstrVal), windows_path(dir / "deck.pdf"));
        EXPECT_EQ(fakes.boxes.size(), c.existing ? 1u : 0u);
        if (c.existing) {
            EXPECT_EQ(fakes.boxes[0], u"Replace " + windows_path(dir / "deck.pdf") + u"?");
        }
    }
}

TEST_F(OutputName, CancelAndOverlongNamesAreCancels) {
    ConversionFakes fakes;
    SaveDialog dialog(fakes);
    // An empty answer from the dialog means that the user cancelled.
    dialog.chosen = u"";
    CScribex s;
    make(s, fakes);
    s.options.promptForFileName = -1;
    EXPECT_EQ(s.GetFinalPdfName(), -2);

    // The folder alone has 263 characters, three for the drive and 260 more. The name is refused
    // with message 3479, and the result is the same -2 as for a cancel.
    ConversionFakes long_name(u"Z:\\" + std::u16string(260, u'a'), u"deck.pptx");
    CScribex t;
    make(t, long_name);
    EXPECT_EQ(t.GetFinalPdfName(), -2);
    EXPECT_EQ(long_name.boxes.at(0), u"string 3479");
}

// A share request's PDF goes to the temporary folder; a name held by
// another program moves on to the next number.
TEST_F(OutputName, ShareNameSkipsALockedFile) {
    auto dir = support_test::scratch() / "share";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Q3.pdf") << "old";
    // Share mode 0 keeps every other open of the file out until the handle is closed, as a program
    // holding the PDF would.
    HANDLE held = CreateFileW(windows_path(dir / "Q3.pdf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::u16string folder = windows_path(dir) + u"\\";
    EXPECT_EQ(MakeSharePdfName(folder, u"Q3"), folder + u"Q3(1).pdf");
    EXPECT_FALSE(std::filesystem::exists(dir / "Q3(1).pdf")) << "a probe leaves no file behind";
    CloseHandle(held);
    // An existing file is no obstacle once it can be opened: with the handle closed the plain name
    // is chosen again, without a number.
    EXPECT_EQ(MakeSharePdfName(folder, u"Q3"), folder + u"Q3.pdf");
    EXPECT_TRUE(std::filesystem::exists(dir / "Q3.pdf")) << "an existing file is never deleted";
}

TEST_F(OutputName, OptionsInfoAnswers) {
    ConversionFakes fakes;
    // Without a presentation the count and the selection answer 0 rather than failing. With one,
    // the count comes from its slides, and -1 reports that reading it failed.
    auto* none = new COptionsInfo(fakes.app, nullptr);
    EXPECT_EQ(none->GetSlideCount(), 0);
    EXPECT_EQ(none->IsSlidesSelection(), 0);
    EXPECT_EQ(none->NotSupported(), -1);
    IUnknown* unknown = nullptr;
    // A refused interface must also clear the output pointer, as COM requires.
    EXPECT_EQ(none->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    none->Release();
    auto* info = new COptionsInfo(fakes.app, fakes.pres);
    EXPECT_EQ(info->GetSlideCount(), 3);
    fakes.slides->fail(u"Count");
    EXPECT_EQ(info->GetSlideCount(), -1);
    info->Release();
}

// The inserted name is not scanned again, so a file called a%d%s.pdf comes through whole. Unlike
// FillLocalizedString, this one leaves %% as it is.
TEST_F(OutputName, PlaceholderIsFilledNotFormatted) {
    EXPECT_EQ(FillStringPlaceholder(u"Replace %s?", u"a%d%s.pdf"), u"Replace a%d%s.pdf?");
    EXPECT_EQ(FillStringPlaceholder(u"100%% of %ls", u"x"), u"100%% of x");
    EXPECT_EQ(FillStringPlaceholder(u"no field", u"x"), u"no field");
}

}  // namespace
