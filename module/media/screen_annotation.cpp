/*
 * Embeds a media file in the document and adds a Screen annotation whose rendition action plays
 * it. AddScreenAnnotationToPage drives the work: it checks the MIME type, has the file compressed
 * into a file specification, then builds the dictionaries from the inside outwards and adds the
 * finished annotation to the page last. A file that is not known media or cannot be read is
 * reported by a return code before the page changes.
 */
#include "media/screen_annotation.h"

#include <string>

#include "media/media_mime_table.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"

namespace {

CosObj Name(CosDoc doc, const char* name) { return CosNewName(doc, false, A(name)); }

CosObj String(CosDoc doc, const std::string& text) {
    return CosNewString(doc, false, text.data(), int64_t(text.size()));
}

// The array is an indirect object, while its numbers are direct.
CosObj FixedArray(CosDoc doc, const Fixed* values, int32_t count) {
    CosObj array = CosNewArray(doc, true, count);
    for (int32_t i = 0; i < count; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
    return array;
}

}  // namespace

// Reads from the caller's stream and leaves closing it to the caller.
CosObj CreateEmbeddedFileStream(LSStm stream, CosDoc cosDoc) {
    CosObj attributes = CosNewDict(cosDoc, false, 5);
    CosObj filters = CosNewArray(cosDoc, false, 1);
    CosArrayPut(filters, 0, Name(cosDoc, "FlateDecode"));
    CosDictPut(attributes, A("Filter"), filters);
    // Given unencoded, so that the library applies the filter.
    CosObj made = CosNewStream(cosDoc, true, stream, 0, true, attributes, CosNewNull(), -1);
    // Read back afterwards, because the compressed size is not known until the filter has run.
    CosDictPut(CosStreamDict(made), A("Length"), CosNewInteger(cosDoc, false, int32_t(CosStreamLength(made))));
    return made;
}

// Changes and returns the same fileSpec. The file stream is made before EF is attached, so an
// error while reading leaves the specification without an EF entry from here.
CosObj AttachEmbeddedFile(CosDoc cosDoc, LSStm stream, CosObj fileSpec) {
    CosObj ef = CosNewDict(cosDoc, false, 1);
    CosObj file = CreateEmbeddedFileStream(stream, cosDoc);
    CosDictPut(fileSpec, A("EF"), ef);
    CosDictPut(ef, A("F"), file);
    CosDictPut(CosStreamDict(file), A("Type"), Name(cosDoc, "EmbeddedFile"));
    return fileSpec;
}

// Returns fileSpec with the file embedded, or the null object when the file cannot be opened.
// Library errors are not passed on: one raised while embedding also leaves the result null, which
// the caller reports as unreadable.
CosObj CreateMediaClipData(CosDoc cosDoc, LSPathName path, LSFileSys fileSys, const char* mimeType, CosObj fileSpec) {
    CosObj result = CosNewNull();
    LSFile file = nullptr;
    LSStm stream = nullptr;
    FolioErrorFrame([&] {
        if (LSFileOpen(fileSys, path, LSFileModeRead, &file) != 0 || !file) {
            // Keeps the cleanup below from closing a handle that was never opened.
            file = nullptr;
            return;
        }
        stream = LSStmNewFromFile(file, 4096);
        result = AttachEmbeddedFile(cosDoc, stream, fileSpec);
        if (mimeType && *mimeType) {
            // Follows EF and F back to the stream just attached, to record the MIME type on the
            // embedded file itself.
            CosObj embedded = CosDictGet(CosDictGet(result, A("EF")), A("F"));
            CosDictPut(CosStreamDict(embedded), A("Subtype"), CosNewName(cosDoc, false, A(mimeType)));
        }
    });
    // The stream goes before the file it reads from; either may still be null after an early exit.
    if (stream) LSStmClose(stream);
    if (file) LSFileClose(file);
    return result;
}

// The MIME type is tested first, so a path without one returns before the document is touched. The
// output rectangle is written only when the annotation is about to be added; the earlier returns
// leave it as it was.
int AddScreenAnnotationToPage(PDDoc pdDoc, PDPage page, _bstr_t path, const SlideRect& slideRect,
                              const SlidePageMapping& mapping, FixedRect* out) {
    _bstr_t mimeWide = GetMediaMimeType(path);
    if (mimeWide.length() == 0) return kScreenNotMedia;
    const std::string mime = static_cast<const char*>(mimeWide);
    CosDoc cosDoc = PDDocGetCosDoc(pdDoc);
    LSFileSys fs = LSGetDefaultFileSys();
    const char16_t* wide = static_cast<const char16_t*>(path);
    LSPathName name = LSFileSysCreatePathName(fs, A("WinUnicodePath"), wide, nullptr);
    if (!name) return kScreenUnreadable;

    // The clip is made first: a sound that cannot be read leaves the page
    // without an annotation rather than with one that plays nothing.
    CosObj clipData = CosNewNull();
    FolioError error = FolioErrorFrame([&] {
        PDFileSpec fileSpec = PDFileSpecNewFromPath(pdDoc, fs, name, nullptr);
        CosObj fileSpecDict = PDFileSpecGetCosObj(fileSpec);
        // Only a specification in dictionary form can hold EF. In any other form clipData stays
        // null and the result is kScreenUnreadable.
        if (CosObjGetType(fileSpecDict) == kCosDict)
            clipData = CreateMediaClipData(cosDoc, name, fs, mime.c_str(), fileSpecDict);
    });
    // Released before the error is raised again, so that both outcomes free the path name.
    LSFileSysReleasePath(fs, name);
    if (error) RaiseFolioError(error);
    if (CosObjGetType(clipData) != kCosDict) return kScreenUnreadable;

    CosObj permissions = CosNewDict(cosDoc, true, 2);
    CosDictPut(permissions, A("Type"), Name(cosDoc, "MediaPermissions"));
    // Allows a viewer to write the media to a temporary file in order to play it.
    CosDictPut(permissions, A("TF"), String(cosDoc, "TEMPACCESS"));

    CosObj clip = CosNewDict(cosDoc, true, 5);
    CosDictPut(clip, A("Type"), Name(cosDoc, "MediaClip"));
    CosDictPut(clip, A("S"), Name(cosDoc, "MCD"));
    CosDictPut(clip, A("D"), clipData);
    CosDictPut(clip, A("CT"), String(cosDoc, mime));
    CosDictPut(clip, A("P"), permissions);

    CosObj screenParams = CosNewDict(cosDoc, true, 2);
    CosDictPut(screenParams, A("Type"), Name(cosDoc, "MediaScreenParams"));
    // Window type 3 plays the media in the annotation's own rectangle rather than in a floating or
    // full-screen window.
    CosDictPut(screenParams, A("W"), CosNewInteger(cosDoc, false, 3));

    CosObj rendition = CosNewDict(cosDoc, true, 4);
    CosDictPut(rendition, A("Type"), Name(cosDoc, "Rendition"));
    CosDictPut(rendition, A("S"), Name(cosDoc, "MR"));
    CosDictPut(rendition, A("C"), clip);
    CosDictPut(rendition, A("SP"), screenParams);

    CosObj action = CosNewDict(cosDoc, true, 4);
    // Action and annotation refer to each other through AN and A, so both are created as indirect
    // objects before either is filled.
    CosObj annot = CosNewDict(cosDoc, true, 6);
    CosDictPut(action, A("S"), Name(cosDoc, "Rendition"));
    CosDictPut(action, A("R"), rendition);
    // Operation 0 plays the rendition in R on the annotation in AN, so both entries have to be
    // present.
    CosDictPut(action, A("OP"), CosNewInteger(cosDoc, false, 0));
    CosDictPut(action, A("AN"), annot);

    CosDictPut(annot, A("Type"), Name(cosDoc, "Annot"));
    CosDictPut(annot, A("Subtype"), Name(cosDoc, "Screen"));
    CosDictPut(annot, A("A"), action);
    const Fixed yellow[] = {FOLIO_FIXED_ONE, FOLIO_FIXED_ONE, 0};
    CosDictPut(annot, A("C"), FixedArray(cosDoc, yellow, 3));

    FixedRect pageRect{};
    SlideRectToPageRect(&slideRect, &pageRect, &mapping);
    if (out) *out = pageRect;
    // A PDF rectangle is written left, bottom, right, top, which differs from the field order of
    // FixedRect.
    const Fixed rect[] = {pageRect.left, pageRect.bottom, pageRect.right, pageRect.top};
    CosDictPut(annot, A("Rect"), FixedArray(cosDoc, rect, 4));
    CosDictPut(annot, A("P"), PDPageGetCosObj(page));
    PDPageAddAnnot(page, FOLIO_AFTER_LAST_ANNOT, PDAnnotFromCosObj(annot));
    return kScreenAdded;
}
