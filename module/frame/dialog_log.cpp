/*
 * Builds UTF-8 entries from caption and text and later appends the collected string, with one
 * extra line end, to a file beside the PDF.
 */
#include "frame/dialog_log.h"

#include <cstdio>

#include "win/files.h"
#include "win/unicode.h"

namespace {

std::string utf8(const _bstr_t& text) {
    const WCHAR* chars = text;
    // A null string object gives an empty field, so its label is still written.
    return chars ? win::to_utf8(std::u16string_view(chars, text.length())) : std::string();
}

}  // namespace

void AppendDialogLogEntry(std::string& log, const _bstr_t& caption, const _bstr_t& text) {
    log += "Title: ";
    log += utf8(caption);
    log += "\nMessage: ";
    log += utf8(text);
}

void WriteDialogLog(std::string text, CStringW finalPdfPath) {
    std::u16string path(finalPdfPath.GetString(), finalPdfPath.GetLength());
    if (path.empty()) return;
    size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos) return;
    // Keeps the backslash: "C:\out\deck.pdf" gives "C:\out\Dialogs.txt".
    std::u16string log_path = path.substr(0, slash + 1) + u"Dialogs.txt";
    FILE* file = _wfopen(log_path.c_str(), u"a");
    if (!file) return;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
