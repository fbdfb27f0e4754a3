/*
 * Exercises window creation, lookup, show states, subclassing and messages from another process,
 * all inside a temporary runtime folder that exists for this run. The test windows share one
 * procedure, which appends selected messages to a global list; tests that inspect the list clear
 * it before the step they observe. Class names carry the process id, which keeps lookups apart
 * from windows of other runs. The cross-process test starts a helper program and must pump
 * messages while it waits for it.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commctrl.h"
#include "windows.h"

// Passed to the spawned helper, so that it inherits SCRIBEX_RUNTIME_DIR and looks in the same
// folder as this process.
extern char** environ;

namespace {

// Window handles, atoms and published windows live in a runtime folder of
// this test run, not the user's.
class RuntimeDirEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/scribex-window-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        setenv("SCRIBEX_RUNTIME_DIR", dir, 1);
        path_ = dir;
    }
    void TearDown() override { std::filesystem::remove_all(path_); }

private:
    std::string path_;
};
// Initializing this variable registers the environment before main runs the tests. GoogleTest
// takes ownership and deletes the object.
const auto* const runtime_env = ::testing::AddGlobalTestEnvironment(new RuntimeDirEnvironment);

// Message and wParam pairs in order of arrival.
std::vector<std::pair<UINT, WPARAM>> seen;

// Ids from 0xC000 up are those of RegisterWindowMessageW, so registered messages are recorded
// without knowing their id in advance. WM_APP + 7 answers with seven times wParam, for example 42
// for 6, and is not recorded.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_SIZE || msg == WM_APP || msg >= 0xC000) seen.emplace_back(msg, wparam);
    if (msg == WM_APP + 7) return LRESULT(wparam * 7);
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

std::u16string unique(const char16_t* base) { return base + win::to_utf16(std::to_string(getpid())); }

// The fixed rectangle matters to the placement test: left 10 plus width 300 gives right 310, and
// top 20 plus height 200 gives bottom 220.
HWND make_window(const std::u16string& cls, const char16_t* title, DWORD style = WS_OVERLAPPEDWINDOW,
                 HWND parent = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);  // a second registration fails; the class stays
    return CreateWindowExW(0, cls.c_str(), title, style, 10, 20, 300, 200, parent, nullptr, nullptr, nullptr);
}

TEST(Window, CreateFindAndDestroy) {
    std::u16string cls = unique(u"FindMe");
    HWND top = make_window(cls, u"Main Title");
    ASSERT_NE(top, nullptr);
    EXPECT_LT(uintptr_t(top), uintptr_t(UINT_MAX));  // fits the 32 bits callers pass
    HWND child = make_window(cls, u"Child", WS_CHILD, top);
    ASSERT_NE(child, nullptr);

    EXPECT_EQ(FindWindowW(cls.c_str(), nullptr), top);  // children are not top-level
    // Titles match without regard to case.
    EXPECT_EQ(FindWindowW(nullptr, u"main title"), top);
    EXPECT_EQ(FindWindowExW(top, nullptr, cls.c_str(), nullptr), child);
    EXPECT_EQ(FindWindowW(cls.c_str(), u"Other"), nullptr);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());

    WCHAR text[8];
    EXPECT_EQ(GetWindowTextW(top, text, 8), 7);  // truncated to the buffer, NUL included
    EXPECT_EQ(std::u16string(text), u"Main Ti");
    ASSERT_TRUE(SetWindowTextW(top, u"Renamed"));
    EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), top);

    // The call returns the previous value, which is 0 for a window that has not stored any.
    EXPECT_EQ(SetWindowLongPtrW(top, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_WNDPROC), LONG_PTR(recording_proc));
    // 0 is also a legitimate stored value, so only the last error shows that the index was
    // refused.
    EXPECT_EQ(GetWindowLongPtrW(top, 4096), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));

    // Destroying a window takes its children with it, so child needs no call of its own.
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(FindWindowW(cls.c_str(), nullptr), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(Window, ShowStatesAndPlacement) {
    HWND hwnd = make_window(unique(u"Place"), u"Placement");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    seen.clear();
    EXPECT_FALSE(ShowWindow(hwnd, SW_MAXIMIZE));  // was hidden
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(UINT(WM_SIZE), WPARAM(SIZE_MAXIMIZED)));

    WINDOWPLACEMENT wp{};
    EXPECT_FALSE(GetWindowPlacement(hwnd, &wp));  // the length must be set
    wp.length = sizeof wp;
    // Three 32-bit fields, two points and a rectangle: 12 + 16 + 16 bytes.
    ASSERT_EQ(sizeof wp, 44u);
    ASSERT_TRUE(GetWindowPlacement(hwnd, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    // While the window is maximized, this still holds the rectangle it will be restored to.
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    EXPECT_EQ(wp.rcNormalPosition.right, 310);

    wp.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(hwnd, &wp));
    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    // ShowWindow reports whether the window was visible before, not whether the call succeeded.
    ASSERT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(seen.back(), std::make_pair(UINT(WM_SIZE), WPARAM(SIZE_MINIMIZED)));
    DestroyWindow(hwnd);
}

// The frame-window pattern: the subclass refuses to be hidden and keeps the
// window maximized when it is restored or minimized.
LRESULT CALLBACK keep_maximized(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_WINDOWPOSCHANGING) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        // Dropping the hide flag is what vetoes SW_HIDE; the other two flags keep size and
        // position. Returning here without DefSubclassProc keeps the message from the procedures
        // further down the chain.
        pos->flags = (pos->flags & ~SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOMOVE;
        return 0;
    }
    if (msg == WM_SIZE && (wparam == SIZE_RESTORED || wparam == SIZE_MINIMIZED || wparam == SIZE_MAXSHOW)) {
        // This re-enters the procedure with a WM_SIZE of SIZE_MAXIMIZED, which the condition above
        // does not match, so the recursion ends there.
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

TEST(Window, SubclassCanVetoHidingAndMinimizing) {
    HWND hwnd = make_window(unique(u"Veto"), u"Veto");
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // The procedure and the id 1 together identify the subclass, and removing it takes the same
    // pair.
    ASSERT_TRUE(SetWindowSubclass(hwnd, keep_maximized, 1, 0));
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsZoomed(hwnd));
    ASSERT_TRUE(RemoveWindowSubclass(hwnd, keep_maximized, 1));
    // With the only subclass gone the original procedure is back in place, and the hide that was
    // vetoed above now works.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), LONG_PTR(recording_proc));
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
}

// The helper is expected beside the test binary; going through /proc/self/exe makes this
// independent of the working directory.
std::string fixture_path() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scribex_window_fixture").string();
}

TEST(Window, AnotherProcessFindsAndMessagesTheWindow) {
    std::u16string cls = unique(u"CrossProcess");
    HWND hwnd = make_window(cls, u"Cross Title");
    ASSERT_NE(hwnd, nullptr);
    UINT message = RegisterWindowMessageW(u"SCRIBEX_TEST_CROSS_MESSAGE");
    ASSERT_GE(message, 0xC000u);

    // argv points into these strings, so they need names and must outlive the spawn call.
    std::string cls8 = win::to_utf8(cls), path = fixture_path();
    std::vector<char*> argv = {path.data(), cls8.data(), const_cast<char*>("Cross Title"),
                               const_cast<char*>("scribex_test_cross_message"), nullptr};
    pid_t pid;
    // posix_spawn returns the error number itself instead of -1 with errno.
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ), 0) << path;

    seen.clear();
    int status = 0;
    bool exited = false;
    MSG msg;
    // The loop has to poll: a message sent by the helper is handled only while this thread fetches
    // messages, so a blocking waitpid could leave both processes waiting for each other.
    while (!exited) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // With WNOHANG the result is 0 while the helper still runs. Messages posted between the
        // last drain and its exit are picked up by the drain after the loop.
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited) usleep(1000);
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The other process's id for the name (other case) came as wParam.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(message, WPARAM(message))), seen.end());
    DestroyWindow(hwnd);
}

}  // namespace
