// Message boxes on the terminal: the caption and the text go to stderr with
// the buttons. When stdin is a terminal and SCRIBEX_INTERACTIVE is set, the
// answer is read from it (a button's number or the start of its name);
// otherwise the box answers with its default button at once.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "win/unicode.h"
#include "windows.h"

namespace {

// Turns the type bits of a message box into a button list, an icon word and a default answer,
// prints them to stderr as one block and returns a button's id. MessageBoxA and MessageBoxExW both
// end in MessageBoxW, which calls ask only when an answer may be read. The order of the button
// list ties the parts together: it gives the printed numbers, the numbers a user types and the
// position of the default.
struct Button {
    int id;
    const char* name;
};

// The list is never empty, since an unknown type gives OK alone; default_message_box_answer relies
// on that for front().
std::vector<Button> buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "Yes"}, {IDNO, "No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        case MB_CANCELTRYCONTINUE:
            return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
        default:
            return {{IDOK, "OK"}};
    }
}

const char* icon_of(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return "error";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONWARNING:
            return "warning";
        case MB_ICONINFORMATION:
            return "information";
        default:
            return nullptr;
    }
}

// Returns the chosen id, or fallback on a blank line or at the end of input. An answer that fits
// no button prompts again.
int ask(const std::vector<Button>& buttons, int fallback) {
    std::string line;
    while (std::getline(std::cin, line)) {
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos) return fallback;
        line = line.substr(b);
        if (std::isdigit(static_cast<unsigned char>(line[0]))) {
            size_t n = std::strtoul(line.c_str(), nullptr, 10);
            // Typed numbers count from 1, so "2" on Yes, No, Cancel gives buttons[1], No. A number
            // out of range drops to the name test, which no digit passes.
            if (n >= 1 && n <= buttons.size()) return buttons[n - 1].id;
        }
        // A prefix in any case is enough and the first match in list order wins: with Cancel, Try
        // Again and Continue, "c" gives Cancel and "co" gives Continue.
        for (const Button& button : buttons) {
            std::string name = button.name;
            bool match = line.size() <= name.size();
            for (size_t i = 0; match && i < line.size(); ++i)
                match = std::tolower(static_cast<unsigned char>(line[i])) ==
                        std::tolower(static_cast<unsigned char>(name[i]));
            if (match) return button.id;
        }
        std::fprintf(stderr, "? ");
        std::fflush(stderr);
    }
    return fallback;
}

}  // namespace

namespace win::window {

int default_message_box_answer(UINT type) {
    std::vector<Button> buttons = buttons_of(type);
    // The default is a position from 0 kept above the low byte: MB_DEFBUTTON2 is 0x100, so the
    // index is 1. A position past the end, such as 2 with two buttons, gives the first button.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index].id : buttons.front().id;
}

}  // namespace win::window

extern "C" {

int WINAPI MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    std::string caption = lpCaption ? win::to_utf8(lpCaption) : "Error";
    std::string text = lpText ? win::to_utf8(lpText) : "";
    std::vector<Button> buttons = buttons_of(uType);
    int fallback = win::window::default_message_box_answer(uType);
    // Only the presence of the variable counts, not its value.
    bool interactive = std::getenv("SCRIBEX_INTERACTIVE") && isatty(STDIN_FILENO);

    std::string out = "[" + caption + "]";
    if (const char* icon = icon_of(uType)) out += std::string(" (") + icon + ")";
    out += "\n" + text + "\n";
    for (size_t i = 0; i < buttons.size(); ++i) {
        out += "  " + std::to_string(i + 1) + ") " + buttons[i].name;
        if (buttons[i].id == fallback) out += " *";
    }
    out += "\n";
    std::fputs(out.c_str(), stderr);
    if (!interactive) {
        std::fprintf(stderr, "-> %s\n", [&] {
            for (const Button& b : buttons)
                if (b.id == fallback) return b.name;
            return "OK";
        }());
        return fallback;
    }
    std::fprintf(stderr, "? ");
    std::fflush(stderr);
    return ask(buttons, fallback);
}

int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) {
    return MessageBoxW(hWnd, lpText, lpCaption, uType);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    // Null is replaced here because c_str() is never null, so the defaults in MessageBoxW would
    // not apply.
    std::u16string text = lpText ? win::to_utf16(lpText) : u"";
    std::u16string caption = lpCaption ? win::to_utf16(lpCaption) : u"Error";
    return MessageBoxW(hWnd, text.c_str(), caption.c_str(), uType);
}

}  // extern "C"
