// The product's automation server driven as the module drives it: objects
// by ProgID, children by method, everything else by dispatch id.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "product/office_addin.h"
#include "product/product_interfaces.h"
#include "product/transcoder_options_info.h"
#include "product_fixture.h"
#include "win/files.h"
#include "win/unicode.h"
#include "windows.h"

namespace product_test {
namespace {

using namespace product;

// Each test starts with its own product object. Child objects are reached through it by dispatch
// id, as method 4 is for the settings, so state put into a child has to live on behind product_.
class AutomationServer : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        product_ = create(u"TorvaneScribexX.Word");
        // A fatal failure in SetUp keeps the test body from running, so the tests use product_
        // without checking it again.
        ASSERT_TRUE(product_);
    }
    // Asks the product for its settings child anew on every call and keeps nothing here. Tests
    // that put through one call and read through another rely on both reaching the same state.
    IDispatchPtr settings() { return child(product_, 4, uuid_of<IScribexConversionSettings>()); }
    IDispatchPtr product_;
};

TEST_F(AutomationServer, EachObjectAnswersTheInterfaceTheModuleAsks) {
    struct Case {
        const char16_t* progid;
        IID iid;
    };
    // Each class is asked for its own interface at creation rather than for IUnknown, so a class
    // that is registered but does not answer its interface fails here.
    for (const Case& c : {Case{u"TorvaneScribexX.Word", uuid_of<IScribexProduct>()},
                          Case{u"TorvaneScribexX.WordStatusDlg", uuid_of<IScribexStatusDialog>()},
                          Case{u"TorvaneScribexX.ApplicationInfo", uuid_of<IScribexApplicationInfo>()},
                          Case{u"TorvaneScribexX.CustomYesNoDontAskDlg", uuid_of<IScribexYesNoDontAsk>()}}) {
        CLSID clsid;
        // This has to be fatal: without a CLSID the creation below would run on an unset value.
        // The creation itself is only expected, so one failing class does not hide the others.
        ASSERT_EQ(CLSIDFromProgID(c.progid, &clsid), S_OK) << win::to_utf8(c.progid);
        IUnknown* object = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, c.iid, reinterpret_cast<void**>(&object)), S_OK)
            << win::to_utf8(c.progid);
        // A successful creation hands over one reference, which is given back here. The pointer
        // starts as null, so a failed creation leaves nothing to release.
        if (object) object->Release();
    }
    struct Child {
        DISPID id;
        IID iid;
    };
    for (const Child& c : {Child{3, uuid_of<IScribexJobOptions>()}, Child{4, uuid_of<IScribexConversionSettings>()},
                           Child{9, uuid_of<IScribexStrings>()}, Child{41, uuid_of<IScribexVideoSettings>()}})
        EXPECT_TRUE(child(product_, c.id, c.iid)) << "product method " << c.id;
    // The settings object is one per product object: puts must reach later reads.
    put(settings(), 7, _variant_t(false));
    // Setting 7 is true by default, so false can only be the value just put, read back through a
    // second settings() call.
    EXPECT_FALSE(bool(get(settings(), 7)));
}

TEST_F(AutomationServer, AProgIdLeftOutOfTheRegistryCannotBeCreated) {
    // In registry file syntax the minus after the bracket deletes the key with everything under
    // it. The lookup by ProgID then has no CLSID to find.
    import_reg("[-HKEY_CLASSES_ROOT\\TorvaneScribexX.WordStatusDlg]\n");
    CLSID clsid;
    EXPECT_NE(CLSIDFromProgID(u"TorvaneScribexX.WordStatusDlg", &clsid), S_OK);
    EXPECT_FALSE(create(u"TorvaneScribexX.WordStatusDlg"));
    // A registered ProgID whose server is missing fails at creation.
    import_reg(
        "[HKEY_CLASSES_ROOT\\CLSID\\{8A4C2E10-5B7D-4F21-9C3E-6D1F0A2B3C43}\\InprocServer32]\n"
        "@=\"Z:\\\\nowhere\\\\TorvaneScribexX.dll\"\n");
    // Here the ProgID still leads to a CLSID and only the library path is wrong, so the failure
    // comes from loading the server. The result is again an empty pointer.
    EXPECT_FALSE(create(u"TorvaneScribexX.ApplicationInfo"));
}

TEST_F(AutomationServer, SettingsAnswerTheProductDefaultsByDispatchId) {
    IDispatchPtr s = settings();
    struct Case {
        DISPID id;
        _variant_t expected;
    };
    // The expected variants carry the type as well as the value: a setting that gives the right
    // number as the wrong VT would still fail, because vt is compared separately from the text.
    for (const Case& c :
         {Case{4, _variant_t(true)}, Case{7, _variant_t(true)}, Case{41, _variant_t(true)}, Case{78, _variant_t(false)},
          Case{64, _variant_t(false)}, Case{114, _variant_t(100L, VT_I4)}, Case{103, _variant_t(-1L, VT_I4)},
          Case{124, _variant_t(0L, VT_I4)}, Case{18, _variant_t(_bstr_t(u"Standard"))},
          Case{119, _variant_t(_bstr_t(u""))}, Case{39, _variant_t(_bstr_t(u""))}, Case{110, _variant_t(false)}}) {
        _variant_t got = get(s, c.id);
        EXPECT_EQ(got.vt, c.expected.vt) << "setting " << c.id;
        EXPECT_EQ(as_text(got), as_text(c.expected)) << "setting " << c.id;
    }
    // By name, as the module reads the two properties it has no id for.
    LPOLESTR name = const_cast<LPOLESTR>(u"ExtractFromDoc");
    DISPID id = 0;
    // The id is whatever the object hands out for the name. The test fixes no number and only
    // needs the same object to accept that id in the read that follows.
    ASSERT_EQ(s->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_FALSE(bool(get(s, id)));
}

TEST_F(AutomationServer, SettingsFileAndPutsReachTheReads) {
    std::filesystem::create_directories(folder_ / "config/scribex");
    // The product object already exists when this file is written, so its values can only show up
    // if the file is read after the product was created.
    std::ofstream(folder_ / "config/scribex/settings.json") << R"({"pdfStandard": 3, "convertHiddenSlides": true,
                                                                   "jobOptionsName": "Press Quality"})";
    IDispatchPtr s = settings();
    EXPECT_EQ(long(get(s, 108)), 3);
    // The default for 64 is false and for 18 it is "Standard", so both of these reads prove that
    // the file overrides the defaults.
    EXPECT_TRUE(bool(get(s, 64)));
    EXPECT_EQ(text(get(s, 18)), u"Press Quality");
    // A put converts to the setting's type, as the transfer's VT_BOOL and VT_I4 puts need.
    put(s, 64, _variant_t(0L, VT_I4));
    // The file made this setting true, and a VT_I4 zero was put. Reading back VT_BOOL false shows
    // that the value arrived and that the setting kept its own type.
    EXPECT_EQ(get(s, 64).vt, VT_BOOL);
    EXPECT_FALSE(bool(get(s, 64)));
    put(s, 39, _variant_t(_bstr_t(u"open sesame")));
    EXPECT_EQ(text(get(s, 39)), u"open sesame");
    put(s, 110, _variant_t(true));
    EXPECT_TRUE(bool(get(s, 110)));
    // 118 takes the standard back to the product's stored one.
    put(s, 108, _variant_t(6L, VT_I4));
    method(s, 118);
    // The value goes from 3 in the settings file to 6 by the put and back to 3 by method 118, so
    // the stored value must survive a put.
    EXPECT_EQ(long(get(s, 108)), 3);
}

TEST_F(AutomationServer, ASettingsFileWithAPasswordIsRefusedAndSaysWhy) {
    std::filesystem::create_directories(folder_ / "config/scribex");
    std::ofstream(folder_ / "config/scribex/settings.json") << R"({"openPassword": "secret"})";
    HRESULT hr = S_OK;
    std::u16string why;
    // The call is made with places for the HRESULT and the error description, because here the
    // failure is the expected result and both are examined.
    call(product_, 4, DISPATCH_METHOD, {}, &hr, &why);
    // DISP_E_EXCEPTION is the Automation code for a method that ran and reported an error of its
    // own, with the description alongside it.
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_NE(win::to_utf8(why).find("password"), std::string::npos) << win::to_utf8(why);
    // The description has to name the password setting as the cause without repeating the value
    // from the file, since error texts get shown and logged.
    EXPECT_EQ(win::to_utf8(why).find("secret"), std::string::npos);
}

TEST_F(AutomationServer, SlideRangesGoInThrough99AndComeOutOf100) {
    IDispatchPtr s = settings();
    // With no range given yet the property is empty, not an array without elements, so a reader
    // must check the type before touching the array.
    EXPECT_EQ(get(s, 100).vt, VT_EMPTY);
    _variant_t ranges(_bstr_t(u"1-3,5"));
    VARIANT byref;
    // The argument is a variant that only points at another one. The variant pointed to stays
    // owned by the test and must outlive the call.
    byref.vt = VT_VARIANT | VT_BYREF;
    byref.pvarVal = &ranges;
    method(s, 99, {_variant_t(byref)});
    _variant_t out;
    VARIANT out_ref;
    out_ref.vt = VT_VARIANT | VT_BYREF;
    out_ref.pvarVal = &out;
    method(s, 100, {_variant_t(out_ref)});
    // This must be fatal, because the loop below reads out.parray, which is only a valid member
    // when the type says array.
    ASSERT_EQ(out.vt, VT_ARRAY | VT_I4);
    std::vector<LONG> values;
    for (LONG i = 0; i < 4; ++i) {
        LONG v = 0;
        SafeArrayGetElement(out.parray, &i, &v);
        values.push_back(v);
    }
    // Every range becomes a first and last pair in one flat array: "1-3" gives 1, 3 and the single
    // slide "5" gives 5, 5, so two ranges make four elements.
    EXPECT_EQ(values, (std::vector<LONG>{1, 3, 5, 5}));
    EXPECT_EQ(get(s, 100).vt, VT_ARRAY | VT_I4);
}

TEST_F(AutomationServer, SettingsMethodsAnswerWhatTheirCallersRead) {
    IDispatchPtr s = settings();
    EXPECT_EQ(long(method(s, 98)), 2);  // media annotations are written only for 2
    // Image settings: the buffer sits behind the inner VARIANT's data
    // pointer; the inner VARIANT itself is left as it was.
    int32_t buffer[10] = {};
    VARIANT inner;
    inner.vt = VT_VARIANT;
    inner.byref = buffer;
    VARIANT raw;
    raw.vt = VT_VARIANT | VT_BYREF;
    raw.pvarVal = &inner;
    EXPECT_EQ(long(method(s, 139, {_variant_t(raw)})), 0);
    // The call passes no length, so the caller and the server must agree on exactly ten 32-bit
    // values. Writing more would run past the end of the buffer.
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + 10),
              (std::vector<int32_t>{300, 2, 2, 450, 300, 2, 2, 450, 1200, 6}));
    EXPECT_EQ(inner.vt, VT_VARIANT);
    EXPECT_EQ(inner.byref, static_cast<void*>(buffer));
    std::string job_options;
    // The method answers with a Windows path, which has to be mapped to a Linux one before the
    // file system can be asked about it. An empty name selects the standard options.
    ASSERT_TRUE(win::to_linux_path(text(method(s, 122, {_variant_t(_bstr_t(u""))})), job_options));
    EXPECT_TRUE(std::filesystem::exists(job_options)) << job_options;
    EXPECT_TRUE(job_options.ends_with("Standard.joboptions"));
    method(s, 109);
    method(s, 142);
    // Id 142 serves both as a method and as a property: the call above is a method call, and this
    // reads the state as a property.
    EXPECT_TRUE(bool(get(s, 142)));
}

TEST_F(AutomationServer, StringsHaveEnglishTextsWithTheirPlaceholders) {
    IDispatchPtr strings = child(product_, 9, uuid_of<IScribexStrings>());
    struct Case {
        long id;
        std::u16string_view contains;
    };
    // Only a fragment of each text is checked. The placeholders matter most, because a caller that
    // formats the text with an argument depends on %d or %s being there.
    for (const Case& c :
         {Case{3003, u"Scribex"}, Case{491, u"%d"}, Case{574, u"%d"}, Case{758, u"%s"}, Case{33133, u"%s"},
          Case{3226, u"%s"}, Case{33146, u"An image is already being edited in PowerPoint."}})
        EXPECT_NE(text(method(strings, 1, {_variant_t(c.id, VT_I4)})).find(c.contains), std::u16string::npos)
            << "string " << c.id;
    // An unknown id gives an empty string and not an error, so callers need no failure path for a
    // missing text.
    EXPECT_EQ(text(method(strings, 1, {_variant_t(99999L, VT_I4)})), u"");
}

TEST_F(AutomationServer, MessageBoxesAnswerTheirDefaultButtonWhenNotInteractive) {
    struct Case {
        long flags;
        long answer;
    };
    // The low four bits of the flags choose the buttons and the first button is the default. 0x31
    // ends in 1, OK and Cancel, so the answer is OK; 0x24 ends in 4, Yes and No, so it is Yes.
    // MB_DEFBUTTON2 moves the default to the second button, which gives No.
    for (const Case& c : {Case{MB_OK, IDOK}, Case{0x31, IDOK}, Case{0x24, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO}})
        EXPECT_EQ(long(method(product_, 27,
                              {_variant_t(0L, VT_I4), _variant_t(_bstr_t(u"Text")), _variant_t(_bstr_t(u"Caption")),
                               _variant_t(c.flags, VT_I4)})),
                  c.answer)
            << "flags " << c.flags;
    IDispatchPtr yes_no = create(u"TorvaneScribexX.CustomYesNoDontAskDlg");
    ASSERT_TRUE(yes_no);
    // It starts at 5 so that the 0 expected at the end must have been written through the
    // reference by the call.
    _variant_t dont_ask(5L, VT_I4);
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &dont_ask.lVal;
    EXPECT_EQ(
        long(method(yes_no, 1,
                    {_variant_t(0L, VT_I4), _variant_t(_bstr_t(u"Convert comments?")), _variant_t(_bstr_t(u"Scribex")),
                     _variant_t(0L, VT_I4), _variant_t(4L, VT_I4), _variant_t(32514L, VT_I4), _variant_t(ref)})),
        IDYES);
    EXPECT_EQ(dont_ask.lVal, 0);
}

TEST_F(AutomationServer, SaveDialogAnswersTheGivenOutputOrTheDefaultName) {
    std::vector<_variant_t> args = {_variant_t(_bstr_t(u"Z:\\decks")), _variant_t(1L, VT_I4),
                                    _variant_t(_bstr_t(u"talk.pdf")), _variant_t(static_cast<IUnknown*>(nullptr))};
    EXPECT_EQ(text(call(product_, 11, DISPATCH_METHOD, args)), u"Z:\\decks\\talk.pdf");
    // The output path goes in through the settings child and is then used by a method of the
    // product, so both must share the same settings. Once set, it wins over the folder and name in
    // the arguments, which stay the same for both calls.
    put(settings(), 46, _variant_t(_bstr_t(u"Z:\\out\\given.pdf")));
    EXPECT_EQ(text(call(product_, 11, DISPATCH_METHOD, args)), u"Z:\\out\\given.pdf");
}

TEST_F(AutomationServer, HandOffsAreRecordedAndAnsweredAsWithoutTheServices) {
    // No viewer: the install path names an empty folder.
    import_reg("[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\InstallPath]\n@=\"" +
               win::to_utf8(windows(folder_)) + "\"\n");
    std::ofstream(folder_ / "deck.pdf") << "%PDF-1.7\n";
    _variant_t pdf(_bstr_t(windows(folder_ / "deck.pdf").c_str()));
    LONG out = 0;
    VARIANT out_ref;
    out_ref.vt = VT_I4 | VT_BYREF;
    out_ref.plVal = &out;
    struct Case {
        DISPID id;
        std::vector<_variant_t> args;
        const char* action;
    };
    for (const Case& c : {Case{18, {pdf, _variant_t(0L, VT_I4)}, "view"},
                          Case{45, {pdf, _variant_t(_bstr_t(u"page=2")), _variant_t(0L, VT_I4)}, "view-target"},
                          Case{20, {pdf, _variant_t(out_ref)}, "review"},
                          Case{49, {pdf, _variant_t(out_ref), _variant_t(7L, VT_I4)}, "review"},
                          Case{48, {pdf, _variant_t(out_ref)}, "sign"}, Case{47, {pdf}, "share"}}) {
        // With no viewer or service to take the file, each hand-off answers a VT_BOOL false and
        // leaves a request line behind.
        _variant_t answer = call(product_, c.id, DISPATCH_METHOD, c.args);
        EXPECT_EQ(answer.vt, VT_BOOL) << c.id;
        EXPECT_FALSE(bool(answer)) << c.id;
        std::vector<std::string> lines = read_lines(folder_ / "state/scribex/requests.jsonl");
        ASSERT_FALSE(lines.empty());
        // The request log grows by appending over the cases, so the newest line is the one that
        // belongs to this case.
        EXPECT_EQ(nlohmann::json::parse(lines.back())["action"], c.action) << c.id;
    }
    // The variable is shared by the cases with ids 20, 49 and 48, so this checks the value left
    // standing after the whole loop.
    EXPECT_EQ(out, 1);
}

TEST_F(AutomationServer, MailIsWrittenAsAnEmlFile) {
    // The code starts at -1, so the 0 expected below must have been written by the call and cannot
    // be a leftover.
    LONG code = -1;
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &code;
    _variant_t answer = method(product_, 50,
                               {_variant_t(_bstr_t(u"Z:\\tmp\\deck.pdf")), _variant_t(_bstr_t(u"Deck shared")),
                                _variant_t(_bstr_t(u"Here is the link")), _variant_t(ref)});
    EXPECT_EQ(answer.vt, VT_BOOL);
    EXPECT_TRUE(bool(answer));
    EXPECT_EQ(code, 0);
    std::vector<std::filesystem::path> mails;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "state/scribex/mail")) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    std::ifstream in(mails[0]);
    std::string eml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Mail headers end in CR LF, so the line ending is part of what is checked.
    EXPECT_NE(eml.find("Subject: Deck shared\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Here is the link"), std::string::npos);

    // A message that cannot be written is answered as not sent, with the
    // code the mail program gives for it.
    std::filesystem::remove_all(folder_ / "state/scribex/mail");
    // A plain file now holds the name of the mail folder, so the folder cannot be created and
    // writing the message has to fail.
    std::ofstream(folder_ / "state/scribex/mail") << "a file where the folder should be";
    code = -1;
    answer = method(product_, 50,
                    {_variant_t(_bstr_t(u"Z:\\tmp\\deck.pdf")), _variant_t(_bstr_t(u"s")), _variant_t(_bstr_t(u"b")),
                     _variant_t(ref)});
    EXPECT_EQ(answer.vt, VT_BOOL);
    EXPECT_FALSE(bool(answer));
    EXPECT_EQ(code, 14);
}

TEST_F(AutomationServer, ProductAnswersItsRemainingMethods) {
    EXPECT_NE(text(method(product_, 44)).find(u"rdf:Description"), std::u16string::npos);
    method(product_, 12);
    EXPECT_TRUE(bool(method(product_, 39, {_variant_t(_bstr_t(u"p16.0")), _variant_t(2L, VT_I4)})));
    IDispatchPtr info = create(u"TorvaneScribexX.ApplicationInfo");
    ASSERT_TRUE(info);
    method(info, 1, {_variant_t(_bstr_t(u"p16.0"))});
    EXPECT_TRUE(bool(method(info, 39, {_variant_t(_bstr_t(u"p16.0")), _variant_t(2L, VT_I4)})));
    IDispatchPtr jobs = child(product_, 3, uuid_of<IScribexJobOptions>());
    EXPECT_EQ(text(method(jobs, 10, {_variant_t(_bstr_t(u"Torvane PDF"))})), u"Torvane PDF");
    EXPECT_EQ(text(method(jobs, 10, {_variant_t(_bstr_t(u"No Such Printer"))})), u"");
    // The name is given in lower case although the options file is called Standard.joboptions, so
    // the lookup must accept the other case.
    EXPECT_TRUE(bool(method(jobs, 18, {_variant_t(_bstr_t(u"standard"))})));
    EXPECT_FALSE(bool(method(jobs, 18, {_variant_t(_bstr_t(u"Bogus Options"))})));
    // The settings dialog shows the file and its values.
    testing::internal::CaptureStdout();
    method(product_, 6, {_variant_t(_bstr_t(u"p16"))});
    // Fetching the text also ends the capture. It comes before the checks so that their failure
    // messages reach the real standard output.
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("settings.json"), std::string::npos);
    EXPECT_NE(shown.find("createTaggedPdf = true"), std::string::npos);
    EXPECT_NE(shown.find("openPassword = (not set)"), std::string::npos);
}

class StatusDialog : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        dialog_ = create(u"TorvaneScribexX.WordStatusDlg");
        ASSERT_TRUE(dialog_);
    }
    // Shows the dialog through method 16 with the given flags. The tests pass 0 or 64 here and
    // close the dialog again with method 6.
    void show(long flags) {
        method(dialog_, 16, {_variant_t(_bstr_t(u"p")), _variant_t(0L, VT_I4), _variant_t(flags, VT_I4)});
    }
    IDispatchPtr dialog_;
};

TEST_F(StatusDialog, CtrlCCancelsAndTheHostModuleReportsIt) {
    HMODULE addin = LoadLibraryW(windows(product_dir() / "Scribex/Office/x64/ScbxOfficeAddin.dll").c_str());
    ASSERT_NE(addin, nullptr);
    auto update = reinterpret_cast<UpdateProgressProc>(GetProcAddress(addin, "UpdateProgress"));
    ASSERT_NE(update, nullptr);
    auto report = [&](float percent) {
        dialog_.AddRef();  // the export takes a reference of its own
        return update(1, percent, u"Printing...", dialog_.GetInterfacePtr(), false);
    };

    show(0);
    EXPECT_FALSE(bool(get(dialog_, 1)));
    EXPECT_EQ(report(10), 0);
    method(dialog_, 4, {_variant_t(_bstr_t(u"Preparing slide 1..."))});
    method(dialog_, 8);
    method(dialog_, 9);
    // The dialog must have its own handler in place by now, as the default action would end the
    // test program. raise returns only after the handler has run, so the next line can read the
    // result without waiting.
    raise(SIGINT);
    EXPECT_TRUE(bool(get(dialog_, 1)));
    // A nonzero answer is how the host module learns of the cancel; the same report gave 0 before
    // the signal.
    EXPECT_NE(report(10), 0);
    // Without a dialog there is no cancel state to ask for, so the export answers 0 even though
    // the dialog above has been cancelled.
    EXPECT_EQ(update(1, 5, u"no dialog", nullptr, true), 0);
    method(dialog_, 6);
    // A new show starts without the old cancel.
    show(64);
    EXPECT_FALSE(bool(get(dialog_, 1)));
    method(dialog_, 6);
    // The function pointer leads into this module, so the module may be freed only after the last
    // call through it.
    FreeLibrary(addin);
}

// What the dialog writes on standard error while fd 2 is the given one.
std::string stderr_through(int fd, const std::function<void()>& run, int read_fd) {
    // Text already buffered belongs to the old standard error and must leave before descriptor 2
    // is swapped. The second flush, before the swap back, sends the output of run to the given
    // descriptor for the same reason.
    std::fflush(stderr);
    int saved = dup(2);
    dup2(fd, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The writing end is still open, so a blocking read would wait forever once the data is used
    // up. Nothing is read until run has finished, so its output must fit in the buffer of the pipe
    // or terminal.
    fcntl(read_fd, F_SETFL, fcntl(read_fd, F_GETFL) | O_NONBLOCK);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(read_fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
}

// Shown hidden, as a conversion shows it by default, the dialog draws its bar
// with the slide being done on a terminal, and nothing elsewhere.
TEST_F(StatusDialog, DrawsItsBarOnATerminalOnly) {
    HMODULE addin = LoadLibraryW(windows(product_dir() / "Scribex/Office/x64/ScbxOfficeAddin.dll").c_str());
    ASSERT_NE(addin, nullptr);
    auto update = reinterpret_cast<UpdateProgressProc>(GetProcAddress(addin, "UpdateProgress"));
    ASSERT_NE(update, nullptr);
    // One short conversion, used for both the terminal and the pipe so that only the kind of
    // descriptor differs. Each update uses up a reference, hence an AddRef before each one.
    auto conversion = [&] {
        show(64);
        dialog_.AddRef();
        update(1, 0.0f, u"Preparing slide 3...", dialog_.GetInterfacePtr(), true);
        dialog_.AddRef();
        // The empty text leaves the earlier message in place, which is why the terminal check
        // below expects 25% next to "Preparing slide 3...".
        update(1, 25.0f, u"", dialog_.GetInterfacePtr(), true);
        method(dialog_, 6);
    };
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The slave side acts as the terminal behind standard error, and what is written to it comes
    // out at the master side.
    std::string terminal = stderr_through(slave, conversion, master);
    EXPECT_NE(terminal.find("[########"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" 25% Preparing slide 3..."), std::string::npos) << terminal;
    EXPECT_EQ(terminal.back(), '\n') << "hiding ends the bar's line";
    close(master);
    close(slave);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(stderr_through(pipe_fds[1], conversion, pipe_fds[0]), "");
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    FreeLibrary(addin);
}

TEST_F(StatusDialog, PrintJobCompletesWhenItsEntryIsGoneAndTheFileExists) {
    std::u16string out = windows(folder_ / "job.pdf");
    EXPECT_EQ(long(method(dialog_, 14, {_variant_t(_bstr_t(out.c_str())), _variant_t(_bstr_t(u"Z:\\deck.pptx"))})), 0);
    import_reg("[HKEY_CURRENT_USER\\SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl\\deck]\n\"OutFile\"=\"" +
               win::to_utf8(windows(folder_)) + "\\\\JOB.PDF\"\n");
    std::ofstream(folder_ / "job.pdf") << "%PDF-1.7\n";
    // The file is already there, but the registry entry still exists, so the file alone must not
    // count as completion. The entry spells the name JOB.PDF while the job was given as job.pdf,
    // and the answer has to hold in spite of that.
    EXPECT_EQ(long(method(dialog_, 15, {_variant_t(0L, VT_I4)})), 0);  // the printer still has the job
    import_reg("[-HKEY_CURRENT_USER\\SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl\\deck]\n");
    EXPECT_EQ(long(method(dialog_, 15, {_variant_t(0L, VT_I4)})), 1);
    std::filesystem::remove(folder_ / "job.pdf");
    // The entry is still gone but now the file is missing too, so both conditions are needed and
    // the answer falls back to 0.
    EXPECT_EQ(long(method(dialog_, 15, {_variant_t(0L, VT_I4)})), 0);
}

TEST_F(StatusDialog, AnswersTheEngineReopenAndLocaleCalls) {
    for (DISPID id : {5, 24, 17, 18}) method(dialog_, id);
    EXPECT_FALSE(bool(method(dialog_, 26)));
    EXPECT_TRUE(bool(method(dialog_, 27)));
}

TEST_F(StatusDialog, AnalyticsEventsAppendJsonLines) {
    IDispatchPtr settings = child(create(u"TorvaneScribexX.Word"), 4, uuid_of<IScribexConversionSettings>());
    unsigned char record[80] = {};
    _bstr_t name(u"Conversion");
    // This is borrowed from name, not a copy, so name has to stay alive while the record holds the
    // pointer.
    BSTR raw_name = name.GetBSTR();
    int32_t fields[4] = {7, 1500, 2048, -3};
    std::memcpy(record, &raw_name, sizeof raw_name);
    // The record begins with the 8-byte string pointer and the four 32-bit fields follow, filling
    // bytes 8 to 23. The second field, 1500, comes back as elapsedMs and the fourth, -3, as
    // result.
    std::memcpy(record + 8, fields, sizeof fields);
    std::vector<_variant_t> args = {_variant_t(_bstr_t(u"Insert_Media")),
                                    _variant_t(_bstr_t(u"Powerpoint")),
                                    _variant_t(_bstr_t(u"Scribex_Menu")),
                                    _variant_t(0L, VT_I4),
                                    _variant_t(),
                                    _variant_t(static_cast<IDispatch*>(settings))};
    // A bare VT_BYREF, as the module passes it: no _variant_t would copy one.
    args[4].vt = VT_BYREF;
    args[4].byref = record;
    EXPECT_TRUE(bool(method(dialog_, 23, args)));
    // args[4] still points at this record, so the same arguments now deliver an empty one. The
    // event is still written, but its line has no status.
    std::memset(record, 0, sizeof record);  // SendAnalyticsEvent's all-zero record
    EXPECT_TRUE(bool(method(dialog_, 23, args)));
    std::vector<std::string> lines = read_lines(folder_ / "state/scribex/analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["event"], "Insert_Media");
    EXPECT_EQ(first["category"], "Scribex_Menu");
    EXPECT_EQ(first["status"]["name"], "Conversion");
    EXPECT_EQ(first["status"]["elapsedMs"], 1500);
    EXPECT_EQ(first["status"]["result"], -3);
    EXPECT_FALSE(nlohmann::json::parse(lines[1]).contains("status"));
}

// What the video-settings dialog does with the inserter's options object.
class OptionsStub : public ITranscoderOptionsInfo {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // The comma expression clears the caller's pointer before the error is returned, as COM
        // requires for an interface that is not supported.
        if (riid != IID_IUnknown && riid != uuid_of<ITranscoderOptionsInfo>()) return *ppv = nullptr, E_NOINTERFACE;
        *ppv = this;
        return S_OK;
    }
    // The object lives on the stack of the test, so the counts are fixed numbers and a Release
    // never deletes it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int DetectMediaKind() override { return ++detected, kind = 5; }
    // The setters store what they are given and answer 1 through a comma expression, so the test
    // can read the stored members afterwards.
    int SetMediaFiles(const WCHAR* p, const WCHAR* n) override { return path = p, name = n, 1; }
    int SetSkinName(const WCHAR* s) override { return skin = s, 1; }
    int SetPosterBitmap(HBITMAP) override { return 1; }
    std::u16string GetMediaPath() override { return path; }
    std::u16string GetMediaName() override { return name; }
    std::u16string GetSkinName() override { return skin; }
    HBITMAP GetPosterBitmap() override { return nullptr; }
    int GetHasVideo() override { return 1; }
    int GetOptionWord() override { return 0x40003; }
    void SetText(const WCHAR*) override {}
    BSTR GetText() override { return nullptr; }
    void SetPlayerSize(int w, int h, int) override { width = w, height = h; }
    int GetPlayerHeight() override { return height; }
    int GetPlayerWidth() override { return width; }
    int GetSlideHeightPx() override { return 400; }
    int GetSlideWidthPx() override { return 500; }
    int GetDuration() override { return 0; }
    void SetMediaKind(int k) override { kind = k; }
    int GetMediaKind() override { return kind; }

    std::u16string path, name, skin;
    int width = 320, height = 240, kind = 3, detected = 0;
};

TEST_F(AutomationServer, VideoSettingsAnswerFromTheMediaOptionsOrCancel) {
    IDispatchPtr video = child(product_, 41, uuid_of<IScribexVideoSettings>());
    ASSERT_TRUE(video);
    OptionsStub options;
    // This call must come before the environment variables are set: with no media file named, the
    // dialog counts as cancelled and answers a VT_ERROR holding E_ABORT.
    _variant_t result = method(video, 2, {_variant_t(static_cast<IUnknown*>(&options))});
    EXPECT_EQ(result.vt, VT_ERROR);
    EXPECT_EQ(result.scode, E_ABORT);

    setenv("SCRIBEX_MEDIA_FILE", "/media/clip.mp4", 1);
    setenv("SCRIBEX_MEDIA_SIZE", "640x360", 1);
    result = method(video, 2, {_variant_t(static_cast<IUnknown*>(&options))});
    EXPECT_EQ(result.scode, S_OK);
    // The Linux path from the environment reaches the options object as a Z: path, and the name is
    // its last part.
    EXPECT_EQ(options.path, u"Z:\\media\\clip.mp4");
    EXPECT_EQ(options.name, u"clip.mp4");
    // The count covers both calls, so it also shows that the cancelled one never asked for the
    // media kind.
    EXPECT_EQ(options.detected, 1);
    EXPECT_FALSE(options.skin.empty());
    // "640x360" is split at the x into width and height, which replace the 320 by 240 the stub
    // starts with.
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 360);
}

}  // namespace
}  // namespace product_test
