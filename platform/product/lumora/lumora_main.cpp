// Lumora: the product's PDF application as far as this system needs it.
//
//   Lumora FILE.pdf
//       opens the PDF with the desktop's viewer (xdg-open) when there is a
//       display, else says where the file is.
//   Lumora --OpenImageInBriskoFromPPTRCM --i ACTION /h "PICTURE.png"
//       the companion image editor: edits the picture, writes
//       ReplaceImage.png beside it and posts the registered message
//       MSG_PPT_IMAGE_EDITED_WITH_BRISKO to PowerPoint's frame window.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "greyscale_png.h"
#include "win/files.h"
#include "win/unicode.h"
#include "windows.h"

extern char** environ;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: Lumora FILE.pdf\n"
                 "       Lumora --OpenImageInBriskoFromPPTRCM --i ACTION /h PICTURE.png\n");
    return 2;
}

// Paths arrive in Windows form from the module (Z:\...) or as Linux paths.
std::string linux_path(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        std::string out;
        if (win::to_linux_path(win::to_utf16(path), out)) return out;
    }
    return path;
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int view(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        std::fprintf(stderr, "Lumora: %s does not exist\n", path.c_str());
        return 2;
    }
    if (has_display()) {
        pid_t pid = 0;
        char* args[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args, environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
        }
    }
    std::printf("The PDF is at %s\n", path.c_str());
    return 0;
}

HWND find_powerpoint_frame() {
    static const char16_t* const kClasses[] = {u"PP9FrameClass", u"PP10FrameClass", u"PP11FrameClass",
                                               u"PP12FrameClass", u"PPTFrameClass"};
    for (const char16_t* c : kClasses)
        if (HWND w = FindWindowW(c, nullptr)) return w;
    return nullptr;
}

int edit(int action, const std::string& picture) {
    std::string replacement = (std::filesystem::path(picture).parent_path() / "ReplaceImage.png").string();
    std::string error;
    if (!lumora::edit_png(picture, replacement, lumora::edit_for_action(action), &error)) {
        std::fprintf(stderr, "Lumora: %s\n", error.c_str());
        return 1;
    }
    HWND frame = find_powerpoint_frame();
    if (!frame) {
        std::fprintf(stderr, "Lumora: wrote %s, but no PowerPoint window is open to take it\n", replacement.c_str());
        return 3;
    }
    UINT message = RegisterWindowMessageW(u"MSG_PPT_IMAGE_EDITED_WITH_BRISKO");
    if (!message || !PostMessageW(frame, message, 0, 0)) {
        std::fprintf(stderr, "Lumora: wrote %s, but PowerPoint could not be told\n", replacement.c_str());
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "--OpenImageInBriskoFromPPTRCM") != 0) {
        if (argc != 2 || argv[1][0] == '-') return usage();
        return view(linux_path(argv[1]));
    }
    int action = -1;
    std::string picture;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--i") == 0 && i + 1 < argc) {
            char* end = nullptr;
            action = int(std::strtol(argv[++i], &end, 10));
            if (*end) return usage();
        } else if (std::strcmp(argv[i], "/h") == 0 && i + 1 < argc) {
            picture = argv[++i];
        } else {
            return usage();
        }
    }
    if (action < 0 || picture.empty()) return usage();
    return edit(action, linux_path(picture));
}
