// Files that travel with the PDF: the OLE objects of the slides as
// FileAttachment annotations over their place on the page (ISO 32000
// 12.5.6.15), and the source presentation and the job's extra file as
// document-level attachments in the EmbeddedFiles name tree.
//
//   Page /Annots [ ... << /Type /Annot /Subtype /FileAttachment
//                        /Rect [l b r t] /FS filespec /F 128 (locked)
//                        /CA 0.01 /ca 0.01 /Name /Graph >> ]
#include "presentation/presentation_doc.h"

#include <string>

#include <shlwapi.h>
#include <windows.h>

#include "folio/folio.h"
#include "pdf/embedded_files.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"
#include "support/bstr_text.h"
#include "support/file_extension.h"
#include "support/module_log.h"
#include "support/output_name.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"
#include "win/unicode.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kTextEmbeddedObjectName = 1240;
constexpr const char16_t* kUnknownMimeType = u"application/none";
constexpr const char* kPresentationMimeType = "application/mspowerpoint";

// The icon of an attachment is all but invisible: the object itself shows
// on the page.
constexpr Fixed kAttachmentOpacity = 655;  // 0.01
constexpr int32_t kAnnotLocked = 128;

// The file name's extension with its dot; empty when the name has none.
std::u16string extension_of(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::u16string file_name_of(const std::u16string& path) {
    size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The filespec of a file, or the Cos null object when it cannot be read.
CosObj embedded_filespec(CosDoc cos, const std::u16string& path, const _bstr_t& name, const std::string& mime,
                         const std::u16string& description) {
    CosObj filespec = CosNewNull();
    LSPathName pathName = nullptr;
    FolioError error = FolioErrorFrame([&] {
        pathName = CreateUnicodePathName(path.c_str());
        filespec = WriteEmbeddedFileParams(cos, pathName, LSGetDefaultFileSys(), name, mime.c_str(),
                                           _bstr_t(description.c_str()));
    });
    if (pathName) FolioErrorFrame([&] { LSFileSysReleasePath(LSGetDefaultFileSys(), pathName); });
    if (error) {
        LogInfoLine("CPresentationDoc::WriteFileAttachments: embedding a file failed with the library's error " +
                    std::to_string(error) + " .");
        return CosNewNull();
    }
    return filespec;
}

// A copy of the file beside the temporary files, for a file another
// program holds open; empty when there is none.
std::u16string temporary_copy(const std::u16string& path, const std::u16string& extension) {
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH + 1] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"Lnk", 0, name)) return {};
    DeleteFileW(name);
    std::u16string copy = RemoveExtensionW(name) + extension;
    // Never over a file that happens to carry the name already.
    if (!CopyFileW(path.c_str(), copy.c_str(), TRUE)) return {};
    return copy;
}

}  // namespace

void CPresentationDoc::AddAttachment(AttachmentRecord record) { attachments.push_back(std::move(record)); }

void CPresentationDoc::FillMimeTable() {
    if (!mimeTable.empty()) return;
    static constexpr std::pair<const char16_t*, const char16_t*> kMimeTypes[] = {
        {u".bmp", u"image/bmp"},
        {u".doc", u"application/msword"},
        {u".docm", u"application/vnd.ms-word.document.macroEnabled.12"},
        {u".docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {u".dot", u"application/msword"},
        {u".dotm", u"application/vnd.ms-word.template.macroEnabled.12"},
        {u".dotx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
        {u".jpe", u"image/jpeg"},
        {u".jpeg", u"image/jpeg"},
        {u".jpg", u"image/jpeg"},
        {u".pdf", u"application/lumora"},
        {u".ppa", u"application/vnd.ms-powerpoint"},
        {u".ppam", u"application/vnd.ms-powerpoint.addin.macroEnabled.12"},
        {u".pps", u"application/vnd.ms-powerpoint"},
        {u".ppsm", u"application/vnd.ms-powerpoint.slideshow.macroEnabled.12"},
        {u".ppsx", u"application/vnd.openxmlformats-officedocument.presentationml.slideshow"},
        {u".pot", u"application/vnd.ms-powerpoint"},
        {u".potm", u"application/vnd.ms-powerpoint.template.macroEnabled.12"},
        {u".potx", u"application/vnd.openxmlformats-officedocument.presentationml.template"},
        {u".ppt", u"application/vnd.ms-powerpoint"},
        {u".pptm", u"application/vnd.ms-powerpoint.presentation.macroEnabled.12"},
        {u".pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {u".txt", u"text/plain"},
        {u".xla", u"application/vnd.ms-excel"},
        {u".xlam", u"application/vnd.ms-excel.addin.macroEnabled.12"},
        {u".xls", u"application/vnd.ms-excel"},
        {u".xlsb", u"application/vnd.ms-excel.sheet.binary.macroEnabled.12"},
        {u".xlsm", u"application/vnd.ms-excel.sheet.macroEnabled.12"},
        {u".xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {u".xlt", u"application/vnd.ms-excel"},
        {u".xltx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
        {u".xltm", u"application/vnd.ms-excel.template.macroEnabled.12"},
    };
    for (const auto& [extension, mime] : kMimeTypes) mimeTable.emplace(extension, mime);
}

_bstr_t CPresentationDoc::GetMimeTypeForExtension(const _bstr_t& extension) {
    FillMimeTable();
    auto it = mimeTable.find(TextOf(extension));
    return _bstr_t(it == mimeTable.end() ? kUnknownMimeType : it->second.c_str());
}

void CPresentationDoc::WriteFileAttachments() {
    if (attachments.empty()) return;
    CosDoc cos = nullptr;
    FolioErrorFrame([&] { cos = PDDocGetCosDoc(owner->pdDoc); });
    FillMimeTable();
    _bstr_t objectName;
    try {
        GetLocalizedString(owner->stringsObject, objectName, kTextEmbeddedObjectName);
    } catch (const _com_error&) {
        objectName = _bstr_t(u"");
    }

    int embedded = 0;
    for (const AttachmentRecord& record : attachments) {
        std::u16string path = TextOf(record.path);
        std::u16string extension = extension_of(path);
        std::string mime = win::to_utf8(TextOf(GetMimeTypeForExtension(_bstr_t(extension.c_str()))));
        _bstr_t name = record.path;
        if (record.kind == 1)
            name = _bstr_t((TextOf(objectName) + win::to_utf16(std::to_string(++embedded)) + extension).c_str());

        CosObj filespec = embedded_filespec(cos, path, name, mime, path);
        if (CosObjGetType(filespec) == kCosNull) {
            std::u16string copy = temporary_copy(path, extension);
            if (!copy.empty()) {
                filespec = embedded_filespec(cos, copy, name, mime, copy);
                DeleteFileW(copy.c_str());
            }
        }
        if (record.kind == 1) DeleteFileW(path.c_str());
        if (CosObjGetType(filespec) == kCosNull) {
            LogInfoLine(u"CPresentationDoc::WriteFileAttachments: the file " + path + u" could not be attached.");
            continue;
        }

        PDPage page = nullptr;
        FolioError error = FolioErrorFrame([&] {
            page = PDDocAcquirePage(owner->pdDoc, record.page);
            FixedRect box{};
            PDPageGetMediaBox(page, &box);
            float height = FixedToFloat(box.top) - FixedToFloat(box.bottom);
            CosObj rect = CosNewArray(cos, false, 4);
            const float edges[4] = {record.left, height - record.bottom, record.right, height - record.top};
            for (int i = 0; i < 4; ++i) CosArrayPut(rect, i, CosNewFloat(cos, false, edges[i]));
            CosObj annot = CosNewDict(cos, true, 8);
            CosDictPut(annot, AtomFromString("Type"), CosNewName(cos, false, AtomFromString("Annot")));
            CosDictPut(annot, AtomFromString("Subtype"), CosNewName(cos, false, AtomFromString("FileAttachment")));
            CosDictPut(annot, AtomFromString("Rect"), rect);
            CosDictPut(annot, AtomFromString("FS"), filespec);
            CosDictPut(annot, AtomFromString("F"), CosNewInteger(cos, false, kAnnotLocked));
            CosDictPut(annot, AtomFromString("CA"), CosNewFixed(cos, false, kAttachmentOpacity));
            CosDictPut(annot, AtomFromString("ca"), CosNewFixed(cos, false, kAttachmentOpacity));
            CosDictPut(annot, AtomFromString("Name"), CosNewName(cos, false, AtomFromString("Graph")));
            PDPageAddAnnot(page, FOLIO_AFTER_LAST_ANNOT, PDAnnotFromCosObj(annot));
        });
        if (page) FolioErrorFrame([&] { PDPageRelease(page); });
        if (error)
            LogInfoLine("CPresentationDoc::WriteFileAttachments: the annotation on page " +
                        std::to_string(record.page) + " failed with the library's error " + std::to_string(error) +
                        " .");
    }
}

void CPresentationDoc::AttachSourcePresentation() {
    std::u16string path = TextOf(owner->presentation ? owner->presentation->GetFullName() : _bstr_t());
    size_t scheme = path.find(u"://");
    if (scheme != std::u16string::npos) {
        std::u16string url = u"file" + path.substr(scheme);
        WCHAR local[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        path = SUCCEEDED(PathCreateFromUrlW(url.c_str(), local, &length, 0)) ? std::u16string(local) : url;
    }
    _bstr_t copy = MakeTempFileName();
    if (!copy.length() || !CopyFileW(path.c_str(), copy, FALSE)) {
        LogInfoLine(u"CPresentationDoc::AttachSourcePresentation: the presentation " + path + u" could not be copied.");
        return;
    }
    if (!subjectText.length() && owner->presentation) {
        IDispatchPtr builtin = owner->presentation->GetBuiltInDocumentProperties();
        _bstr_t name(u"Subject");
        subjectText = GetDocumentPropertyText(&name, -1, builtin);
    }
    bool associated = options->pdfStandard == 5 || options->pdfStandard == 6;
    FolioError error = FolioErrorFrame([&] {
        AttachFileToPdf(owner->pdDoc, copy, _bstr_t(file_name_of(path).c_str()), kPresentationMimeType, subjectText,
                        associated);
    });
    DeleteFileW(copy);
    if (error)
        LogInfoLine("CPresentationDoc::AttachSourcePresentation: the library raised " + std::to_string(error) + " .");
}

int CPresentationDoc::AttachExtraFile() {
    try {
        _bstr_t path;
        product_server::GetJobOptionsText(owner->settingsObject, path, _bstr_t(u""));
        _bstr_t copy = MakeTempFileName();
        if (!path.length() || !copy.length() || !CopyFileW(path, copy, FALSE)) return -1;
        FolioError error = FolioErrorFrame([&] {
            AttachFileToPdf(owner->pdDoc, copy, _bstr_t(file_name_of(TextOf(path)).c_str()), "", _bstr_t(u""), false);
        });
        DeleteFileW(copy);
        return error ? -11 : 0;
    } catch (...) {
        return kScbxErrorGeneric;
    }
}
