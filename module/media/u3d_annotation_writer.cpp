// The 3D annotation of a filled record (ISO 32000 13.6.2, 13.6.3): its
// rectangle, the 3D stream with its views and start-up script, the
// activation, the default view and the poster appearance.
#include <comdef.h>

#include "media/u3d_annot_data.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "support/scribex.h"

namespace {

constexpr uint32_t kPrintReadOnly = 0x44;  // Print (4) and ReadOnly (64)
constexpr Fixed kOnePoint = 0x10000;

// Converts to the ANSI code page in two calls, the first only to measure. The length is passed
// explicitly, so no terminator is counted and the string has exactly n bytes. Null, empty or
// unconvertible text gives an empty string.
std::string Narrow(const _bstr_t& text) {
    const char16_t* s = static_cast<const char16_t*>(text);
    if (!s || !*s) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, s, int(text.length()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s, int(text.length()), out.data(), n, nullptr, nullptr);
    return out;
}

// An indirect stream of the bytes, compressed by the library with the
// filter the attributes name; its /Length put once it exists.
CosObj NewCompressedStream(CosDoc doc, const uint8_t* bytes, uint64_t count, CosObj attributes) {
    // Gives the memory stream a valid address when there are no bytes; the count is then 0
    // whatever the caller passed.
    static const uint8_t kNothing = 0;
    LSStm stm = LSStmNewFromMemory(bytes ? bytes : &kNothing, size_t(bytes ? count : 0));
    CosObj stream{};
    // The library error is caught here so that stm is closed before the error is raised again.
    const FolioError error = FolioErrorFrame(
        [&] { stream = CosNewStream(doc, true, stm, 0, true, attributes, CosNewNull(), -1); });
    LSStmClose(stm);
    if (error) RaiseFolioError(error);
    CosDictPut(CosStreamDict(stream), A("Length"), CosNewInteger(doc, false, int32_t(CosStreamLength(stream))));
    return stream;
}

}  // namespace

// Needs a record that Init has tied to a conversion and ReadFromControl has filled. The annotation
// is created first, because the later steps put their entries into its dictionary; the poster
// comes last, as it is sized from the finished rectangle.
void U3DAnnotData::WriteAnnotation(FixedRect* contentBox, I3DControlPtr control) {
    const SlidePageMapping mapping = CurrentSlidePageMapping(conversion);
    const SlideRect slide{shapeRect[0], shapeRect[1], shapeRect[2], shapeRect[3]};
    SlideRectToPageRect(&slide, &annotRect, &mapping);
    if (contentBox && !IsEmptyFixedRect(*contentBox)) UnionFixedRect(&annotRect, contentBox);
    // One point is added on each side: a box from 100 to 200 becomes 99 to 201, so 102 points
    // wide.
    annotRect.left -= kOnePoint;
    annotRect.bottom -= kOnePoint;
    annotRect.right += kOnePoint;
    annotRect.top += kOnePoint;
    if (contentBox) *contentBox = annotRect;

    annotation = PDPageAddNewAnnot(conversion->currentPage, FOLIO_AFTER_LAST_ANNOT, A("3D"), &annotRect);
    PDAnnotSetFlags(annotation, kPrintReadOnly);
    CosObj annot = PDAnnotGetCosObj(annotation);

    CosObj attributes = CosNewDict(document, false, 6);
    CosDictPut(attributes, A("Filter"), CosNewName(document, false, A("FlateDecode")));
    CosDictPut(attributes, A("Type"), CosNewName(document, false, A("3D")));
    const std::string subtype = Narrow(dataType);
    CosDictPut(attributes, A("Subtype"), CosNewName(document, false, A(subtype.empty() ? "U3D" : subtype.c_str())));
    CosObj stream3d = NewCompressedStream(document, dataBytes, dataSize, attributes);
    CosObj streamDict = CosStreamDict(stream3d);

    CosObj activation = CosNewDict(document, false, 1);
    CosDictPut(activation, A("DIS"), CosNewName(document, false, A("I")));
    CosDictPut(annot, A("3DA"), activation);

    if (control) {
        CosObj views = BuildViewsArray(control, document);
        // A null result leaves /VA out of the stream dictionary.
        if (CosObjGetType(views) != kCosNull) CosDictPut(streamDict, A("VA"), views);
    }

    CosObj scriptAttributes = CosNewDict(document, false, 2);
    CosDictPut(scriptAttributes, A("Filter"), CosNewName(document, false, A("FlateDecode")));
    // Without a script this is still written, as a stream of no bytes.
    CosDictPut(streamDict, A("OnInstantiate"),
               NewCompressedStream(document, scriptBytes, scriptSize, scriptAttributes));

    CosDictPut(annot, A("3DD"), stream3d);
    // Init sets the view to the null object, so /3DV appears only when a view was read.
    if (!CosObjEqual(defaultView, CosNewNull())) CosDictPut(annot, A("3DV"), defaultView);

    PDEImage image = nullptr;
    IDispatchPtr dispatch;
    // The frame's error is dropped: a library failure over the poster leaves the 3D annotation in
    // place without raising.
    FolioErrorFrame([&] {
        if (control) {
            const HRESULT hr = control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
            if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
        }
        image = CreatePosterImage(dispatch);
        if (image) SetPosterAppearance(annotation, image, conversion->pageRotation);
    });
    // Released outside the first frame, so the image is also freed when that frame ended early.
    if (image) FolioErrorFrame([&] { PDERelease(image); });
}
