// Lumora as the module starts it: the image editor's command line, the
// replacement picture and the registered message; the viewer's answers.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <vector>

#include "product_fixture.h"
#include "win/unicode.h"
#include "windows.h"

// Handed to the child so that it inherits the registry, config and share paths the fixture set
// with setenv.
extern char** environ;

namespace product_test {
namespace {

// Global because a window procedure is a plain function with no place for a test's own state. It
// keeps growing until a test clears it.
std::vector<MSG> g_seen;

// Recording here also catches messages sent straight to the window, which PeekMessageW does not
// return. Passing them on to DefWindowProcW lets window creation go through.
LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MSG m{};
    m.hwnd = hwnd, m.message = msg, m.wParam = wp, m.lParam = lp;
    g_seen.push_back(m);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class Lumora : public ProductTest {
protected:
    // Runs Lumora, pumping this thread's messages meanwhile; its exit code.
    int run(std::vector<std::string> args, std::string* output = nullptr) {
        std::string exe = (product_dir() / "Lumora").string();
        std::string out_file = (folder_ / "lumora.out").string();
        // argv points into exe and args, so neither may change before the spawn. Taking args by
        // value gives writable strings, as argv needs char*.
        std::vector<char*> argv = {exe.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file actions run in order: opening stdout empties the file left by an earlier run,
        // then stderr opens the same file for appending. Both streams therefore end up in one
        // file.
        posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0) << exe;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        MSG msg;
        // With WNOHANG waitpid returns 0 while the child runs, so the loop takes turns between
        // messages and short sleeps. A blocking wait would leave messages for this thread's window
        // undelivered until the child had gone. The drain after the loop picks up those that came
        // between the last look and the exit.
        for (;;) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            usleep(1000);
        }
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (output) {
            std::vector<std::string> lines = read_lines(out_file);
            output->clear();
            for (const std::string& l : lines) *output += l + "\n";
        }
        // A child ended by a signal gives -1, which differs from the 0, 1 and 2 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static void write_png(const std::filesystem::path& file, int width, int height, const std::vector<png_byte>& rgba) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 lets libpng work it out from width and format. A failed assertion
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr));
    }
    static std::vector<png_byte> read_png(const std::filesystem::path& file, png_uint_32* width = nullptr) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // An unreadable file gives an empty vector, so callers should check the size before they
        // index.
        if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
        // Set between begin and finish, this makes libpng convert whatever the file holds to four
        // bytes a pixel. A 2 by 2 picture gives 16 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
        if (width) *width = image.width;
        return rgba;
    }
};

TEST_F(Lumora, EditorWritesAGreyReplacementAndTellsPowerPoint) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = u"PP9FrameClass";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, u"PP9FrameClass", u"PowerPoint", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(frame, nullptr);
    // The same string yields the same message number in every process of the session, so the
    // number can be compared with what Lumora posts.
    UINT edited = RegisterWindowMessageW(u"MSG_PPT_IMAGE_EDITED_WITH_BRISKO");

    // Four opaque RGBA pixels: red, blue, white and a green of 10, 200, 30.
    std::vector<png_byte> red = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 10, 200, 30, 255};
    write_png(folder_ / "ExtractedImage.png", 2, 2, red);
    // Creating the window has already recorded messages; only those from the run should count.
    g_seen.clear();
    // The module quotes the path and passes it in Windows form.
    EXPECT_EQ(
        run({"--OpenImageInBriskoFromPPTRCM", "--i", "1", "/h", win::to_utf8(windows(folder_ / "ExtractedImage.png"))}),
        0);
    std::vector<png_byte> grey = read_png(folder_ / "ReplaceImage.png");
    ASSERT_EQ(grey.size(), red.size());
    // Steps one pixel at a time and compares red, green and blue; grey means the three are equal.
    // Alpha is left out.
    for (size_t i = 0; i < grey.size(); i += 4) {
        EXPECT_EQ(grey[i], grey[i + 1]);
        EXPECT_EQ(grey[i + 1], grey[i + 2]);
    }
    EXPECT_NE(grey[0], 255);  // the red pixel did change
    // The edit goes to ReplaceImage.png, and the extracted picture must stay as it was.
    EXPECT_EQ(read_png(folder_ / "ExtractedImage.png"), red);
    bool told = false;
    for (const MSG& m : g_seen) told = told || (m.hwnd == frame && m.message == edited);
    EXPECT_TRUE(told);

    // Crop (action 3) makes a smaller picture; remove background (2) clears white.
    std::vector<png_byte> big(20 * 20 * 4, 255);
    write_png(folder_ / "ExtractedImage.png", 20, 20, big);
    EXPECT_EQ(run({"--OpenImageInBriskoFromPPTRCM", "--i", "3", "/h", (folder_ / "ExtractedImage.png").string()}), 0);
    png_uint_32 width = 0;
    read_png(folder_ / "ReplaceImage.png", &width);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(run({"--OpenImageInBriskoFromPPTRCM", "--i", "2", "/h", (folder_ / "ExtractedImage.png").string()}), 0);
    // Byte 3 is the alpha of the first pixel, so 0 means the white there became fully transparent.
    EXPECT_EQ(read_png(folder_ / "ReplaceImage.png")[3], 0);
    DestroyWindow(frame);
}

TEST_F(Lumora, BadInputFailsWithAReasonAndWritesNothing) {
    std::string said;
    std::ofstream(folder_ / "ExtractedImage.png") << "not a png";
    EXPECT_EQ(
        run({"--OpenImageInBriskoFromPPTRCM", "--i", "0", "/h", (folder_ / "ExtractedImage.png").string()}, &said), 1);
    EXPECT_NE(said.find("not a readable PNG"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "ReplaceImage.png"));
    // No arguments, an action that is not a number, a missing action and an unknown option: all
    // exit with 2, while the unreadable picture above exits with 1. Each run replaces said, so the
    // check for the usage text sees the last case only.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{},
                                               {"--OpenImageInBriskoFromPPTRCM", "--i", "x", "/h", "a.png"},
                                               {"--OpenImageInBriskoFromPPTRCM", "/h", "a.png"},
                                               {"--bogus"}})
        EXPECT_EQ(run(args, &said), 2) << said;
    EXPECT_NE(said.find("usage:"), std::string::npos);
}

// No display is available because the fixture's SetUp unsets DISPLAY and WAYLAND_DISPLAY. The path
// goes in as Windows writes it and must come out in Linux form.
TEST_F(Lumora, ViewerSaysWhereThePdfIsWithoutADisplay) {
    std::ofstream(folder_ / "deck.pdf") << "%PDF-1.7\n";
    std::string said;
    EXPECT_EQ(run({win::to_utf8(windows(folder_ / "deck.pdf"))}, &said), 0);
    EXPECT_NE(said.find((folder_ / "deck.pdf").string()), std::string::npos) << said;
    EXPECT_EQ(run({(folder_ / "missing.pdf").string()}, &said), 2);
    EXPECT_NE(said.find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace product_test
