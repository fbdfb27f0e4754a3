// ShellExecuteW / ShellExecuteExW over posix_spawn.
//
// "...\Name.exe" runs the Linux program "Name" (found without case) in the
// same folder, or on PATH for a bare "Name.exe"; a file really called
// "Name.exe" that is executable runs too. Parameters split into argv with the
// C runtime's rules, as the program would split its command line on Windows.
// A URL (any "scheme:" of two letters or more; one letter is a drive), a
// document or a folder goes to xdg-open when it is on PATH; without it the
// request is written to stderr as "ShellExecute: <verb> <target>" and
// reported as done, with no process. Only "open" (or no verb) and "runas"
// start programs; documents also take "edit", "explore" and "print", which
// xdg-open treats as "open".
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "shellapi.h"
#include "win/files.h"
#include "win/unicode.h"

namespace {

// Turns a shell request into a started process or a line on stderr. Both entry points meet in
// ShellExecuteExW, which copies the caller's strings into a Request and passes it to execute. That
// checks the directory, sorts the target into URL, program or document, and hands it to
// run_program or open_target, both of which start processes through run. Errors travel back as an
// optional Failure, where an empty optional means success, and ShellExecuteExW alone turns them
// into hInstApp and the last error.
constexpr INT_PTR kDone = 42;  // any value above 32 means success

// Carries both forms of one error, because callers may look at hInstApp or at GetLastError.
struct Failure {
    INT_PTR code;  // SE_ERR_*
    DWORD error;   // for GetLastError
};

// Owned copies of the caller's strings, with a null pointer turned into empty text. want_process
// says whether the caller asked to keep the process handle.
struct Request {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    bool want_process = false;
};

bool ends_with_no_case(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && win::equal_no_case(s.substr(s.size() - tail.size()), tail);
}

bool is_url(std::u16string_view s) {
    size_t colon = s.find(u':');
    // A colon at position 1 is a drive, so "C:\a.txt" is no URL, while "mailto:x" has its colon at
    // 6 and passes.
    if (colon == std::u16string_view::npos || colon < 2) return false;
    auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!alpha(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char16_t c = s[i];
        // Any other character before the colon, such as a slash or a space, means that the text is
        // a path.
        if (!alpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return true;
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because folders usually pass X_OK as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An executable in a folder named like one of the names, exactly or without case.
std::optional<std::string> find_program(const std::string& folder, const std::vector<std::u16string>& names) {
    // Exact names are tried first, in the order given, which avoids reading the folder in the
    // common case. Only then are its entries compared without case, again name by name, so an
    // earlier name wins over a later one.
    for (const auto& name : names) {
        std::string exact = folder + "/" + win::to_utf8(name);
        if (is_executable_file(exact)) return exact;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> entries;
    while (dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
    ::closedir(dir);
    for (const auto& name : names)
        for (const auto& entry : entries)
            if (win::equal_no_case(win::to_utf16(entry), name) && is_executable_file(folder + "/" + entry))
                return folder + "/" + entry;
    return std::nullopt;
}

// Splits PATH at the colons and drops empty entries: "/a::/b" gives "/a" and "/b". An unset PATH
// gives no folders.
std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The first folder with a match wins, even when a later one holds a name that matches exactly.
std::optional<std::string> find_on_path(const std::vector<std::u16string>& names) {
    for (const auto& folder : path_folders())
        if (auto found = find_program(folder, names)) return found;
    return std::nullopt;
}

// Errors without a case of their own are reported as access denied.
Failure failure_from_errno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return {SE_ERR_FNF, ERROR_FILE_NOT_FOUND};
        case ENOEXEC:
            return {SE_ERR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT};
        case ENOMEM:
            return {SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY};
        default:
            return {SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED};
    }
}

std::optional<Failure> run(const std::string& program, std::vector<std::string> argv, const std::string& folder,
                           HANDLE* process) {
    if (int error = win::spawn_process(program, argv, folder, process)) return failure_from_errno(error);
    return std::nullopt;
}

std::optional<Failure> run_program(const Request& r, const std::string& folder, HANDLE* process) {
    // The caller has checked for the ".exe" ending, so there are at least four characters to cut
    // off.
    std::u16string stem = r.file.substr(0, r.file.size() - 4);
    size_t cut = r.file.find_last_of(u"\\/");
    // Only a name with neither a separator nor a drive is looked up on PATH.
    bool bare = cut == std::u16string::npos && !(r.file.size() >= 2 && r.file[1] == u':');
    std::optional<std::string> program;
    if (bare) {
        // The name without ".exe" comes first, so the Linux program is preferred to a file that
        // really has the ending.
        program = find_on_path({stem, r.file});
    } else {
        std::string linux_path;
        if (!win::to_linux_path(r.file, linux_path)) return Failure{SE_ERR_PNF, ERROR_PATH_NOT_FOUND};
        size_t slash = linux_path.rfind('/');
        std::string program_folder = slash == std::string::npos ? "." : slash == 0 ? "/" : linux_path.substr(0, slash);
        // A missing folder is told apart from a missing program: path not found here, file not
        // found below.
        if (!is_folder(program_folder)) return Failure{SE_ERR_PNF, ERROR_PATH_NOT_FOUND};
        std::u16string name = r.file.substr(cut + 1);
        program = find_program(program_folder, {name.substr(0, name.size() - 4), name});
    }
    if (!program) return Failure{SE_ERR_FNF, ERROR_FILE_NOT_FOUND};
    // By convention argv[0] is the program itself, here the path that was found; the parameters
    // follow.
    std::vector<std::string> argv{*program};
    for (const auto& a : win::split_command_line(r.parameters)) argv.push_back(win::to_utf8(a));
    return run(*program, argv, folder, process);
}

// A URL, document or folder: xdg-open's job, or a line on stderr.
std::optional<Failure> open_target(const Request& r, const std::string& target, const std::string& folder,
                                   HANDLE* process) {
    // Only the target is passed on; the request's parameters and verb do not reach xdg-open.
    if (auto opener = find_on_path({u"xdg-open"})) return run(*opener, {*opener, target}, folder, process);
    std::string verb = r.verb.empty() ? "open" : win::to_utf8(r.verb);
    std::fprintf(stderr, "ShellExecute: %s %s\n", verb.c_str(), target.c_str());
    if (process) *process = nullptr;
    return std::nullopt;
}

std::optional<Failure> execute(const Request& r, HANDLE* process) {
    // Cleared first, so every early return leaves a null handle.
    if (process) *process = nullptr;
    if (r.file.empty()) return Failure{SE_ERR_FNF, ERROR_FILE_NOT_FOUND};
    // "runas" takes the same path as "open"; no rights are raised here.
    bool opens = r.verb.empty() || win::equal_no_case(r.verb, u"open") || win::equal_no_case(r.verb, u"runas");
    bool document_verb = opens || win::equal_no_case(r.verb, u"edit") || win::equal_no_case(r.verb, u"explore") ||
                         win::equal_no_case(r.verb, u"print");
    std::string folder;
    // An empty directory is accepted and leaves folder empty; one that was given must exist,
    // whatever the target is.
    if (!r.directory.empty() && (!win::to_linux_path(r.directory, folder) || !is_folder(folder)))
        return Failure{SE_ERR_PNF, ERROR_PATH_NOT_FOUND};
    // Tested before the ".exe" ending, so a URL that ends in "setup.exe" is opened as a URL and
    // not run.
    if (is_url(r.file)) {
        if (!document_verb) return Failure{SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION};
        return open_target(r, win::to_utf8(r.file), folder, process);
    }
    if (ends_with_no_case(r.file, u".exe")) {
        if (!opens) return Failure{SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION};
        return run_program(r, folder, process);
    }
    std::string path;
    if (!win::to_linux_path(r.file, path)) return Failure{SE_ERR_PNF, ERROR_PATH_NOT_FOUND};
    struct stat st;
    // Existence is checked before the verb, so a missing document reports file not found even when
    // the verb is unknown.
    if (::stat(path.c_str(), &st) != 0) return Failure{SE_ERR_FNF, ERROR_FILE_NOT_FOUND};
    if (!document_verb) return Failure{SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION};
    return open_target(r, path, folder, process);
}

// Building a string from a null pointer is undefined, and callers may leave these fields null.
std::u16string text_of(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

extern "C" {

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
    // With a wrong cbSize the layout can't be relied on, so nothing is written back to the
    // structure.
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request r{text_of(pExecInfo->lpVerb), text_of(pExecInfo->lpFile), text_of(pExecInfo->lpParameters),
              text_of(pExecInfo->lpDirectory), (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) != 0};
    HANDLE process = nullptr;
    auto failed = execute(r, &process);
    pExecInfo->hProcess = nullptr;
    if (failed) {
        pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(failed->code);
        SetLastError(failed->error);
        return FALSE;
    }
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(kDone);
    // The handle goes to the caller, who must then close it, only if SEE_MASK_NOCLOSEPROCESS was
    // set. Otherwise it is closed here, or it would leak; the process runs on either way.
    if (r.want_process)
        pExecInfo->hProcess = process;
    else if (process)
        CloseHandle(process);
    return TRUE;
}

// Sets no mask, so no process handle comes back. The return value is hInstApp: 42 on success, an
// SE_ERR_ code otherwise. hwnd and nShowCmd are stored but not used by ShellExecuteExW.
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    ShellExecuteExW(&info);
    return info.hInstApp;
}

}  // extern "C"
