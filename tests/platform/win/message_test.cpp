#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "commctrl.h"
#include "windows.h"

namespace {

std::vector<std::string> calls;

LRESULT CALLBACK base_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_APP) calls.push_back("window");
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

HWND make_window() {
    static const std::u16string cls = u"MessageTest" + win::to_utf16(std::to_string(getpid()));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = base_proc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);
    return CreateWindowExW(0, cls.c_str(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK first(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (m == WM_APP) calls.push_back("first");
    return DefSubclassProc(h, m, w, l);
}

// Removes itself in the middle of the message and still passes it on.
LRESULT CALLBACK second(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    if (m == WM_APP) {
        calls.push_back("second:" + std::to_string(ref));
        RemoveWindowSubclass(h, second, id);
    }
    return DefSubclassProc(h, m, w, l);
}

TEST(Message, SubclassesRunNewestFirstThenTheWindow) {
    HWND hwnd = make_window();
    ASSERT_TRUE(SetWindowSubclass(hwnd, first, 1, 0));
    ASSERT_TRUE(SetWindowSubclass(hwnd, second, 1, 5));
    ASSERT_TRUE(SetWindowSubclass(hwnd, second, 1, 7));  // same pair: only the data changes
    calls.clear();
    SendMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second:7", "first", "window"}));
    calls.clear();
    SendMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "window"}));
    DWORD_PTR ref = 1;
    EXPECT_FALSE(GetWindowSubclass(hwnd, second, 1, &ref));
    EXPECT_EQ(ref, 0u);
    DestroyWindow(hwnd);
}

TEST(Message, RegisteredNamesShareOneIdSpace) {
    UINT a = RegisterWindowMessageW(u"MSG_PPT_IMAGE_EDITED_WITH_BRISKO");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"msg_ppt_image_edited_with_brisko"), a);
    EXPECT_EQ(RegisterClipboardFormatW(u"MSG_PPT_IMAGE_EDITED_WITH_BRISKO"), a);
    EXPECT_NE(RegisterWindowMessageW(u"another name"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(std::u16string(256, u'x').c_str()), 0u);
}

TEST(Message, PostedMessagesArriveInOrderAndQuitComesLast) {
    HWND hwnd = make_window();
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageW(hwnd, WM_APP + 1, 1, 0));
    ASSERT_TRUE(PostThreadMessageW(GetWindowThreadProcessId(hwnd, nullptr), WM_APP + 2, 2, 0));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP + 2, WM_APP + 2, PM_NOREMOVE));  // filtered, left in place
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_APP + 1));
    EXPECT_EQ(m.hwnd, hwnd);
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_APP + 2));
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(Message, PostingFailsForUnknownTargets) {
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    HWND gone = make_window();
    DestroyWindow(gone);
    EXPECT_FALSE(PostMessageW(gone, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(gone, WM_APP, 0, 0), 0);
}

TEST(Message, PostFromAnotherThreadWakesTheLoop) {
    HWND hwnd = make_window();
    std::thread poster([hwnd] { PostMessageW(hwnd, WM_APP + 3, 9, 0); });
    MSG m;
    ASSERT_EQ(GetMessageW(&m, hwnd, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_APP + 3));
    poster.join();
    DestroyWindow(hwnd);
}

TEST(Message, WindowMessageFilterIsRecorded) {
    HWND hwnd = make_window();
    UINT msg = RegisterWindowMessageW(u"FilterTest");
    CHANGEFILTERSTRUCT info{sizeof info, 99};
    ASSERT_TRUE(ChangeWindowMessageFilterEx(hwnd, msg, MSGFLT_ALLOW, &info));
    EXPECT_EQ(info.ExtStatus, DWORD(MSGFLTINFO_NONE));
    ASSERT_TRUE(ChangeWindowMessageFilterEx(hwnd, msg, MSGFLT_ALLOW, &info));
    EXPECT_EQ(info.ExtStatus, DWORD(MSGFLTINFO_ALREADYALLOWED_FORWND));
    EXPECT_EQ(win::window::message_filter_action(hwnd, msg), DWORD(MSGFLT_ALLOW));
    info.cbSize = 4;
    EXPECT_FALSE(ChangeWindowMessageFilterEx(hwnd, msg, MSGFLT_ALLOW, &info));
    EXPECT_FALSE(ChangeWindowMessageFilterEx(nullptr, msg, MSGFLT_ALLOW, nullptr));
    DestroyWindow(hwnd);
}

TEST(Message, MessageBoxAnswersItsDefaultButton) {
    struct Case {
        UINT type;
        int answer;
    };
    for (Case c :
         {Case{MB_OK, IDOK}, Case{MB_OKCANCEL | MB_ICONWARNING, IDOK}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
          Case{MB_YESNO | MB_DEFBUTTON2, IDNO}, Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
          Case{MB_YESNO | MB_DEFBUTTON3, IDYES}, Case{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}})
        EXPECT_EQ(win::window::default_message_box_answer(c.type), c.answer) << std::hex << c.type;
    unsetenv("SCRIBEX_INTERACTIVE");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Lumora Scribex", MB_YESNO | MB_ICONWARNING), IDYES);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Lumora Scribex"), std::string::npos);
    EXPECT_NE(shown.find("Replace the file?"), std::string::npos);
}

}  // namespace
