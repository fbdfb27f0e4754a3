/*
 * Drives an image edit from the selected picture to its replacement, with a shell script in the
 * editor's place. SetUp registers the script, moves the temporary folder into the test's own
 * folder and opens a deck. A test then selects a shape, calls StartEditImageInBrisko, finds
 * ExtractedImage.png, writes ReplaceImage.png as the editor would and sends EditImageMessage to
 * PowerPoint's frame window. That window is subclassed during an edit, which the tests use to see
 * whether one has begun or ended. The tests at the end need no deck: they check RestoreZOrder on a
 * counting shape, and the editor's command line.
 */
#include "share/edit_image_session.h"

#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "deck_fixture.h"
#include "powerpoint/om/host.h"
#include "share_fixture.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace share_test {
namespace {

namespace fs = std::filesystem;

// PowerPoint with the shapes deck open (slide 1: "Title 1", the pictures
// "Picture 3" and "Picture 4", "Group 5"), and an editor that writes down
// how it was started and exits.
class EditImage : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        fs::create_directories(folder_ / "product");
        std::ofstream(folder_ / "product/Lumora")
            << "#!/bin/sh\necho \"$@\" > \"" << (folder_ / "editor_args").string() << "\"\n";
        fs::permissions(folder_ / "product/Lumora", fs::perms::owner_all);
        install_editor(folder_ / "product");
        std::string deck = fixtures::build_deck("shapes_road");
        // A temporary folder that does not exist yet.
        setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
        app_ = powerpoint::om::application();
        deck_ = app_->GetPresentations()->Open(_bstr_t(windows(deck).c_str()));
        frame_ = HWND(intptr_t(app_->GetHWND()));
    }
    // The session is ended first, while its window and deck still exist, and the COM pointers go
    // before the host is reset.
    void TearDown() override {
        EndEditImageSession();
        deck_ = nullptr;
        app_ = nullptr;
        powerpoint::om::reset_host_for_tests();
        unsetenv("TMPDIR");
        ShareTest::TearDown();
    }
    // Writes the key's default value, so a second call replaces the folder that SetUp registered.
    void install_editor(const fs::path& folder) {
        import_reg("[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Torvane Lumora\\KX\\InstallPath]\n@=\"" +
                   reg_escaped(windows(folder)) + "\"\n");
    }
    PowerPoint::ShapesPtr shapes() { return deck_->GetSlides()->Item(_variant_t(1L))->GetShapes(); }
    PowerPoint::ShapePtr shape(const char16_t* name) { return shapes()->Item(_variant_t(_bstr_t(name))); }
    bool has(const char16_t* name) {
        for (long i = 1; i <= shapes()->GetCount(); ++i)
            if (std::u16string(shapes()->Item(_variant_t(i))->GetName()) == name) return true;
        return false;
    }
    // The editor is a process of its own and its file turns up some time after the start. Up to
    // 250 looks, 20 ms apart, make a wait of about five seconds at most.
    std::string editor_args() {
        for (int i = 0; i < 250 && !fs::exists(folder_ / "editor_args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return read_file(folder_ / "editor_args");
    }
    fs::path temp_folder() { return folder_ / "tmp/Torvane"; }
    void editor_writes(const std::string& bytes) {
        std::ofstream(temp_folder() / "ReplaceImage.png", std::ios::binary) << bytes;
    }
    // SendMessageW returns after the window procedure has handled the message, so a test can look
    // at the slide straight away.
    void editor_reports() { SendMessageW(frame_, EditImageMessage(), 0, 0); }
    // Shape.Select(Replace:=msoFalse), by name as a macro would call it.
    static void add_to_selection(IDispatch* shape) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(u"Select");
        ASSERT_EQ(shape->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        // msoFalse is 0: the shape joins the selection instead of replacing it.
        _variant_t keep(0L, VT_I4);
        DISPPARAMS params{&keep, nullptr, 1, 0};
        ASSERT_EQ(shape->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    }
    bool subclassed() {
        DWORD_PTR data = 0;
        // A subclass is found by its procedure and id together, so the 1 has to match the id that
        // the session uses.
        return GetWindowSubclass(frame_, &FrameWindowSubclassProc, 1, &data) != FALSE;
    }

    PowerPoint::_ApplicationPtr app_;
    PowerPoint::_PresentationPtr deck_;
    HWND frame_ = nullptr;
};

// Every row has to leave things as they were: no edit, no subclass, no change in the number of
// shapes, and a deck that still counts as saved. The rows share one deck, and Select replaces what
// the row before had selected.
TEST_F(EditImage, OnlyOneSelectedPictureIsEdited) {
    struct Case {
        const char* what;
        std::function<void()> select;
    } cases[] = {
        {"nothing", [] {}},
        {"a title", [&] { shape(u"Title 1")->Select(); }},
        {"a group", [&] { shape(u"Group 5")->Select(); }},
        {"two pictures",
         [&] {
             shape(u"Picture 3")->Select();
             add_to_selection(shape(u"Picture 4"));
         }},
    };
    long count = shapes()->GetCount();
    for (const Case& c : cases) {
        c.select();
        StartEditImageInBrisko(app_, 0);
        EXPECT_FALSE(IsBriskoEditRunning()) << c.what;
        EXPECT_FALSE(subclassed()) << c.what;
        EXPECT_EQ(shapes()->GetCount(), count) << c.what;
        EXPECT_EQ(deck_->GetSaved(), Office::msoTrue) << c.what;
    }
    EXPECT_FALSE(fs::exists(folder_ / "editor_args"));
}

TEST_F(EditImage, TheEditedPngTakesTheOldPicturesPlace) {
    PowerPoint::ShapePtr old = shape(u"Picture 3");
    // Place and size are read now because the old shape is gone from the slide after the
    // replacement.
    const long position = old->GetZOrderPosition();
    const float left = old->GetLeft(), top = old->GetTop(), width = old->GetWidth(), height = old->GetHeight();
    old->Select();
    StartEditImageInBrisko(app_, 2);
    EXPECT_TRUE(subclassed());
    std::string args = editor_args();
    // rfind at position 0 tests how the string begins. The action 2 given to
    // StartEditImageInBrisko arrives as "--i 2".
    EXPECT_EQ(args.rfind("--OpenImageInBriskoFromPPTRCM --i 2 /h ", 0), 0u) << args;
    EXPECT_NE(args.find("ExtractedImage.png"), std::string::npos) << args;
    std::string png = read_file(temp_folder() / "ExtractedImage.png");
    ASSERT_EQ(png.substr(0, 4), "\x89PNG");

    // Something that is not a PNG is not put on the slide, and ends the edit.
    editor_writes("GIF89a not a png");
    editor_reports();
    EXPECT_TRUE(has(u"Picture 3"));
    EXPECT_FALSE(subclassed());
    EXPECT_FALSE(fs::exists(temp_folder() / "ReplaceImage.png"));

    // The failed edit is over, so the picture is selected again for a new one. The bytes extracted
    // by the first edit serve as the edited image.
    shape(u"Picture 3")->Select();
    StartEditImageInBrisko(app_, 2);
    editor_writes(png);
    // Another window active by then changes nothing about where it goes.
    editor_reports();
    EXPECT_FALSE(has(u"Picture 3"));
    // Shapes are indexed in stacking order, so the item at the old position shows that the new
    // picture lies in the old one's layer.
    PowerPoint::ShapePtr edited = shapes()->Item(_variant_t(position));
    EXPECT_EQ(edited->GetType(), Office::msoPicture);
    EXPECT_NEAR(edited->GetLeft(), left, 0.01);
    EXPECT_NEAR(edited->GetTop(), top, 0.01);
    EXPECT_NEAR(edited->GetWidth(), width, 0.01);
    EXPECT_NEAR(edited->GetHeight(), height, 0.01);
    EXPECT_EQ(std::u16string(edited->GetAlternativeText()), u"A red circle");
    EXPECT_FALSE(subclassed());

    // A message once the edit is over is not taken for one.
    long count = shapes()->GetCount();
    editor_writes(png);
    editor_reports();
    EXPECT_EQ(shapes()->GetCount(), count);

    // One undo takes the whole edit back.
    app_->GetCommandBars()->ExecuteMso(u"Undo");
    EXPECT_TRUE(has(u"Picture 3"));
    // The edit exchanged one picture for another, so the count is the same before and after the
    // undo.
    EXPECT_EQ(shapes()->GetCount(), count);
}

// While the editor runs a second edit is refused, and PowerPoint stays
// maximized; a minimize during the edit is told once when the edit ends.
TEST_F(EditImage, AnEditInProgressHoldsTheWindow) {
    // The script is rewritten in place and keeps the execute permission from SetUp. Its sleep
    // keeps the editor running through the checks that follow.
    std::ofstream(folder_ / "product/Lumora") << "#!/bin/sh\nsleep 3\n";
    shape(u"Picture 3")->PutAlternativeText(u"");
    const long position = shape(u"Picture 3")->GetZOrderPosition();
    shape(u"Picture 3")->Select();
    StartEditImageInBrisko(app_, 1);
    ASSERT_TRUE(IsBriskoEditRunning());
    // Another picture is selected to tell the two edits apart: had the second been taken up,
    // Picture 4 would be the one replaced.
    shape(u"Picture 4")->Select();
    StartEditImageInBrisko(app_, 1);
    EXPECT_TRUE(IsBriskoEditRunning());
    EXPECT_TRUE(subclassed());

    EXPECT_EQ(SendMessageW(frame_, WM_SIZE, 1, 0), 0);  // minimized
    EXPECT_TRUE(IsZoomed(frame_));
    std::ofstream(temp_folder() / "ReplaceImage.png", std::ios::binary)
        << read_file(temp_folder() / "ExtractedImage.png");
    editor_reports();
    EXPECT_FALSE(has(u"Picture 3")) << "the first edit's picture was replaced";
    EXPECT_TRUE(has(u"Picture 4"));
    EXPECT_EQ(std::u16string(shapes()->Item(_variant_t(position))->GetAlternativeText()), u"")
        << "no alternate text is made up from the file's name";
    std::string analytics = read_file(folder_ / "state/scribex/analytics.jsonl");
    size_t minimized = analytics.find("\"event\":\"Minimized\"");
    // A second search from just behind the first hit shows that the event was written once. The
    // log is read after the edit has ended, since the event is written then.
    ASSERT_NE(minimized, std::string::npos) << analytics;
    EXPECT_EQ(analytics.find("\"event\":\"Minimized\"", minimized + 1), std::string::npos);
    EXPECT_NE(analytics.find("\"category\":\"UserAction\""), std::string::npos);
}

// Closing PowerPoint during an edit cleans up and waits a while for the
// editor, not for ever.
TEST_F(EditImage, ClosingPowerPointEndsTheEdit) {
    std::ofstream(folder_ / "product/Lumora") << "#!/bin/sh\nsleep 4\n";
    shape(u"Picture 3")->Select();
    StartEditImageInBrisko(app_, 0);
    ASSERT_TRUE(IsBriskoEditRunning());
    ASSERT_TRUE(fs::exists(temp_folder() / "ExtractedImage.png"));
    // The close is sent and not posted, so the time the call takes is the time the close was held
    // up: at least 1.9 seconds, while the script sleeps for 4.
    auto start = std::chrono::steady_clock::now();
    SendMessageW(frame_, WM_SYSCOMMAND, SC_CLOSE, 0);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(fs::exists(temp_folder() / "ExtractedImage.png"));
    EXPECT_FALSE(subclassed());
    EXPECT_TRUE(has(u"Picture 3"));
}

// The editor's folder: the sandbox's when the user's protected mode is on
// and no policy locks it off; published where the editor looks for it.
TEST_F(EditImage, TheEditorsFolderFollowsProtectedMode) {
    const std::string policy =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown]\n";
    const std::string user = "[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\Privileged]\n";
    // The rows build on each other in the registry. The first turns the user's protected mode on;
    // the second adds the policy while the user's value is still 1; the third deletes the policy
    // key and sets the user's value to 0. In .reg syntax "[-" before a key deletes it, so
    // substr(1) drops the bracket that policy already has.
    struct Case {
        std::string reg;
        const char* folder;
    } cases[] = {
        {user + "\"bProtectedMode\"=dword:00000001\n", "tmp/lumora_sbx/Torvane"},
        {policy + "\"bProtectedMode\"=dword:00000001\n", "tmp/Torvane"},
        {"[-" + policy.substr(1) + user + "\"bProtectedMode\"=dword:00000000\n", "tmp/Torvane"},
    };
    for (const Case& c : cases) {
        import_reg(c.reg);
        std::u16string folder = GetEditImageTempFolder();
        EXPECT_EQ(folder, windows(folder_ / c.folder)) << c.folder;
        EXPECT_TRUE(fs::is_directory(folder_ / c.folder)) << c.folder;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Torvane\\Torvane Lumora\\KX\\EditImageInBrisko", 0,
                                KEY_READ, &key),
                  ERROR_SUCCESS);
        WCHAR published[MAX_PATH] = {};
        // The size given is one character short of the buffer, so the zeros it was filled with
        // still end the string.
        DWORD size = sizeof published - sizeof(WCHAR);
        RegQueryValueExW(key, u"EditImageViaPPTImagePath", nullptr, nullptr, reinterpret_cast<BYTE*>(published), &size);
        RegCloseKey(key);
        EXPECT_EQ(std::u16string(published), folder) << c.folder;
    }
}

TEST_F(EditImage, AMissingEditorEndsTheEdit) {
    install_editor(folder_ / "nowhere");
    shape(u"Picture 3")->Select();
    StartEditImageInBrisko(app_, 0);
    EXPECT_FALSE(IsBriskoEditRunning());
    EXPECT_FALSE(subclassed());
    EXPECT_TRUE(fs::is_directory(temp_folder())) << "the editor's folder is made when missing";
}

// A shape whose stacking position moves by the steps a test sets: one per
// step, or more past a group.
class SteppedShape : public win::DispatchObject<SteppedShape, PowerPoint::Shape> {
public:
    static const win::DispatchTable<SteppedShape>& dispatch_table() {
        static const win::DispatchTable<SteppedShape> table{
            {u"ZOrderPosition", 10, win::getter([](SteppedShape& s) { return s.position; })},
            {u"ZOrder", 11, win::method([](SteppedShape& s, long command) {
                 // Checked before the step is recorded: with failAfter 2, two steps are noted and
                 // the third throws.
                 if (s.steps.size() >= s.failAfter) throw win::DispatchError(E_FAIL, u"ZOrder failed");
                 s.steps.push_back(command);
                 // The step is already in the list, so its number starts at 1 and a bigStep of 0
                 // matches none.
                 long by = s.steps.size() == s.bigStep ? 3 : 1;
                 s.position += command == Office::msoSendBackward ? -by : by;
             })},
        };
        return table;
    }
    long position = 0;
    size_t bigStep = 0;  // the step (1-based) that passes a group of three
    size_t failAfter = 100;
    std::vector<long> steps;
};

// Command 3 is msoSendBackward and 2 is msoBringForward. From 9 to 2 with a big first step the
// positions are 6, 5, 4, 3 and 2: five steps, not seven, so RestoreZOrder has to go by the
// position it reads after a step and not by a count made beforehand.
TEST(EditImageZOrder, StepsToTheTargetOneAtATime) {
    struct Case {
        long from, to;
        size_t bigStep, failAfter;
        bool result;
        std::vector<long> steps;
    } cases[] = {
        {9, 5, 0, 100, true, {3, 3, 3, 3}},    {2, 4, 0, 100, true, {2, 2}}, {4, 4, 0, 100, true, {}},
        {9, 2, 1, 100, true, {3, 3, 3, 3, 3}},  // 9 -> 6 past a group, then single steps
        {9, 5, 0, 2, false, {3, 3}},
    };
    for (const Case& c : cases) {
        SteppedShape* shape = new SteppedShape;
        shape->position = c.from;
        shape->bigStep = c.bigStep;
        shape->failAfter = c.failAfter;
        EXPECT_EQ(RestoreZOrder(shape, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(shape->steps, c.steps) << c.from << "->" << c.to;
        // After a failure the shape stays where the last good step left it, at 7 in the last row,
        // so the position is compared for successes alone.
        if (c.result) {
            EXPECT_EQ(shape->position, c.to);
        }
        shape->Release();
    }
}

TEST(EditImageCommand, ActionsAndTheEditorsCommandLine) {
    // The path stands in quotes, so that a folder name with spaces remains one argument.
    EXPECT_EQ(EditorParameters(3, u"Z:\\tmp\\Torvane\\ExtractedImage.png"),
              u"--OpenImageInBriskoFromPPTRCM --i 3 /h \"Z:\\tmp\\Torvane\\ExtractedImage.png\"");
    EXPECT_EQ(GetEditActionText(0), u"Edit image with Torvane Brisko");
    EXPECT_EQ(GetEditActionText(3), u"Crop image");
    // An action number without a text gives an empty string.
    EXPECT_EQ(GetEditActionText(4), u"");
}

}  // namespace
}  // namespace share_test
