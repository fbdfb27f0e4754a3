// Image shapes: pictures, and shapes re-rendered as a picture.
//
// PowerPoint prints a picture without its transparency. Before printing,
// the picture is copied to the clipboard, PowerPoint's "PNG" rendering of it
// is split into an opaque PNG and an alpha plane, and the picture is
// replaced on the slide by the opaque PNG. After printing, each printed
// image of the picture gets a soft mask cut from the alpha plane
// (ISO 32000 11.6.5.3):
//
//   << /Type /XObject /Subtype /Image ...            the printed image
//      /SMask << /Subtype /Image /ColorSpace /DeviceGray
//                /BitsPerComponent 8 /Width w /Height rows
//                /Filter /FlateDecode >> >>
//
// The replacement is made safe for the user's picture: the new picture is
// on the slide before the old one is deleted, and a picture whose opaque
// PNG could not be written is left as it is.
#include "presentation/image_shape.h"
#include "presentation/opened_clipboard.h"

#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/pdf_cos_entries.h"
#include "pdf/png_alpha.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/animation.h"
#include "presentation/marker_lines.h"
#include "presentation/presentation_doc.h"
#include "presentation/shape_container.h"
#include "presentation/shape_effects.h"
#include "presentation/shape_rendering.h"
#include "presentation/shape_structure.h"
#include "support/conversion_options.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The recorded alpha file is the switch for the whole soft-mask path: with it, OutputElements
// drops the paths under the picture, RenderContent raises kShapeRender and ApplyTransparency
// writes masks. A null record, a zero size or an empty path all mean the shape goes out as an
// ordinary one.
bool HasAlphaData(const PngFileRecord* file) { return file && file->size > 0 && file->path.length() > 0; }

// Keeps a global memory block locked for the lifetime of the object. It gives back only the lock,
// not the memory, because a handle got from the clipboard stays the clipboard's property. Copying
// is ruled out so that one lock is not released twice.
class LockedGlobal {
public:
    explicit LockedGlobal(HANDLE handle) : handle_(handle), bytes_(static_cast<const uint8_t*>(GlobalLock(handle))) {}
    ~LockedGlobal() {
        // GlobalLock returned null when the lock failed, and then there is no lock to give back.
        if (bytes_) GlobalUnlock(handle_);
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    const uint8_t* bytes() const { return bytes_; }
    size_t size() const { return bytes_ ? GlobalSize(handle_) : 0; }

private:
    HANDLE handle_;
    const uint8_t* bytes_;
};

// A new empty file "ppi....tmp" in the folder; an empty name on failure.
_bstr_t NewTempFile(const WCHAR* folder) {
    // Passing 0 as the unique number makes Windows create the file as well as choose its name. A
    // name returned from here therefore stands for a file on disk that the caller has to delete or
    // hand on.
    WCHAR name[MAX_PATH] = {};
    if (GetTempFileNameW(folder, u"ppi", 0, name) == 0) return _bstr_t();
    return _bstr_t(name);
}

bool WriteWholeFile(const _bstr_t& path, const void* bytes, size_t size) {
    // WriteFile takes a 32-bit count, so a larger size is refused here instead of being cut short
    // by the cast below.
    if (size > std::numeric_limits<DWORD>::max()) return false;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    // CloseHandle stands first in the expression so that the handle is closed even when the write
    // failed. A failed close also counts as a failed write.
    return CloseHandle(file) != FALSE && ok;
}

// 0 with the file's bytes, -8 when it cannot be opened or read, -18 when
// there is no memory for it.
int ReadWholeFile(const _bstr_t& path, std::vector<uint8_t>& out) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return kScbxErrorOpenFailed;
    // Closes the handle on each of the returns below, including the one taken when memory runs
    // out.
    struct Close {
        HANDLE h;
        ~Close() { CloseHandle(h); }
    } close{file};
    LARGE_INTEGER size{};
    // The plane's size is passed on as int32_t by ApplyTransparency, so a file beyond that range
    // is refused before any memory is taken for it.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > std::numeric_limits<int32_t>::max())
        return kScbxErrorOpenFailed;
    try {
        out.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return kScbxErrorOutOfMemory;
    }
    DWORD read = 0;
    // An empty file is a success with no bytes; the caller's own size check has to catch it. A
    // short read is treated as a failure, not as a smaller plane.
    if (!out.empty() &&
        (!ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) || read != out.size()))
        return kScbxErrorOpenFailed;
    return 0;
}

void DeleteIfNamed(const _bstr_t& path) {
    if (path.length() > 0) DeleteFileW(path);
}

// The shape's elements as it puts them out: once the picture carries its
// alpha plane, the paths printed before its last image are what the
// printer laid under the picture, and a soft-masked image must not show them.
std::vector<PDEElement> OutputElements(const CImageShape& shape) {
    const std::vector<PDEElement>& all = shape.m_contentElements;
    if (!HasAlphaData(shape.m_pngFile)) return all;
    // The value -1 marks a null element, or one whose type has not been read yet.
    std::vector<int32_t> types(all.size(), -1);
    // If the library raises an error while the types are read, the list goes out unfiltered, since
    // dropping paths on partial knowledge could lose drawing.
    if (FolioErrorFrame([&] {
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i]) types[i] = PDEObjectGetType(all[i]);
        }))
        return all;
    // The value all.size() means that no image was found, and in that case no path is dropped
    // below.
    size_t lastImage = all.size();
    for (size_t i = all.size(); i-- > 0;)
        if (types[i] == kPDEImage) {
            lastImage = i;
            break;
        }
    std::vector<PDEElement> kept;
    kept.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // For path, image, path, image, path the last image is at index 3, so the paths at 0 and 2
        // go and image, image, path remain. A path after the last image lies on top of the picture
        // and is kept. The dropped paths stay in m_contentElements, where CollectImageRecords
        // still needs them for their colours.
        if (!all[i] || (i < lastImage && lastImage != all.size() && types[i] == kPDEPath)) continue;
        kept.push_back(all[i]);
    }
    return kept;
}

// Elements go through the shape's container when it has one, otherwise to the end of the new page
// content. Null entries are skipped here because OutputElements returns its list unfiltered when
// there is no alpha data.
void EmitElements(CShapeContainer* container, const std::vector<PDEElement>& elements) {
    for (PDEElement e : elements) {
        if (!e) continue;
        if (container)
            container->EmitElement(e);
        else
            PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, e);
    }
}

// Whether the image is a stencil mask (ISO 32000 8.9.6.2). The library's
// attribute flags mark a sampled image with bit 1, so a mask is an image
// without it.
bool IsStencilMask(const PDEImageAttrs& attrs) { return (attrs.flags & 1) == 0; }

// Turns a 16.16 fixed-point colour component into a byte. Values outside 0 to 1 are clamped first,
// so the cast cannot wrap. For example 32768 is 0.5, times 255 is 127.5, which rounds to 128.
uint8_t Component255(Fixed value) {
    const double v = std::clamp(double(value) / 65536.0, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

// The first and last pixel (inclusive) of a picture extent [from, to] of
// `pixels` pixels that the printed extent [printedFrom, printedTo] shows.
// Only a side that lies beyond the slide is cut.
void PrintedSpan(float from, float to, float printedFrom, float printedTo, bool cutStart, bool cutEnd, int32_t pixels,
                 int32_t* first, int32_t* last) {
    *first = 0;
    *last = pixels - 1;
    const double extent = double(to) - from;
    // An empty extent would divide by zero below; the full span set above stands in that case.
    if (extent <= 0 || pixels <= 0) return;
    if (cutStart) {
        // The printed edge is rounded to the nearest pixel boundary. A picture from -100 to 300
        // with 800 pixels, printed from 0, gives 100 / 400 * 800 = 200, so pixel 200 is the first
        // one kept.
        const double start = std::floor((double(printedFrom) - from) / extent * pixels + 0.5);
        *first = static_cast<int32_t>(std::clamp(start, 0.0, double(pixels - 1)));
    }
    if (cutEnd) {
        // The boundary is exclusive, hence the minus 1. A picture from 600 to 800 with 400 pixels,
        // printed up to 720, gives 120 / 200 * 400 = 240, so pixel 239 is the last. Clamping to
        // *first keeps the span at least one pixel long, which CropAlpha relies on for its
        // allocation.
        const double end = std::floor((double(printedTo) - from) / extent * pixels + 0.5) - 1;
        *last = static_cast<int32_t>(std::clamp(end, double(*first), double(pixels - 1)));
    }
}

}  // namespace

// The record owns its alpha file on disk, so deleting the record removes the temporary file too.
PngFileRecord::~PngFileRecord() {
    if (path.length() > 0) DeleteFileW(path);
}

CImageShape::CImageShape(int isPicture) {
    m_classCode = kClassImage;
    m_isPicture = isPicture;
}

// The shape owns its image records and the alpha file record. The page elements that the image
// records point to are not released here.
CImageShape::~CImageShape() {
    for (ImageRecord* record : m_images) delete record;
    m_images.clear();
    delete m_pngFile;
}

// Wraps the shape's elements in a marked container, puts that on the page and ties it to a new
// structure element under parent. Returns the result of InsertStructElem, or -11 after an error,
// when the elements are put out untagged and *out is a null object.
int CImageShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    if (out) *out = PDSElement{};
    if (!gScribex || !gScribexOptions || !gScribex->pdDoc || !gScribex->currentPage) return kScbxErrorGeneric;
    const std::vector<PDEElement> elements = OutputElements(*this);
    CosDoc cos = gScribex->cosDoc;
    int result = 0;
    PDEContent content = nullptr;
    PDEContainer marked = nullptr;
    bool emitted = false;
    const FolioError error = FolioErrorFrame([&] {
        if (!cos) cos = PDDocGetCosDoc(gScribex->pdDoc);
        PDSElement element{};
        PDSElementCreate(gScribex->pdDoc, &element);
        PDSElementSetType(element, A(m_structType ? m_structType : "Figure"));
        if (gScribexOptions->strictStructure) SetStructElemType(element, cos);
        // This stays a default object when both link options are off, and is passed on to
        // InsertStructElem as such.
        PDSElement link{};
        if (gScribexOptions->convertExternalLinks || gScribexOptions->convertInternalLinks)
            WriteLinkAnnotation(element, &link);

        content = PDEContentCreate();
        marked = PDEContainerCreate(A("Figure"), nullptr, false);
        // With an animation, the elements go into the content that CreateAnimationOCG hands back.
        // If that call fails or returns nothing, they go straight into the container's content, so
        // the picture is drawn either way.
        PDEContent target = content;
        if (m_animation) {
            PDEContent animated = nullptr;
            if (CreateAnimationOCG(this, m_animation, content, &animated) >= 0 && animated) target = animated;
        }
        for (PDEElement e : elements)
            if (e) PDEContentAddElem(target, FOLIO_AFTER_LAST, e);
        PDEContainerSetContent(marked, content);
        EmitElements(m_container, {marked});
        // Records that the container has reached the page. The error branch needs this to choose
        // between unwrapping the container and putting out the elements for the first time;
        // without it the picture could appear twice or not at all.
        emitted = true;

        // The structure element is placed in the tree before the marked content is attached to it.
        // A negative result is raised as a library error so that it takes the same untagged
        // fallback as any other failure in this block.
        result = InsertStructElem(element, parent, link, FOLIO_AFTER_LAST, &element);
        if (result < 0) RaiseFolioError(kFolioErrGeneral);
        PDSElementInsertMCKid(element, PDPageGetCosObj(gScribex->currentPage), marked, FOLIO_AFTER_LAST);
        if (out) *out = element;
    });
    if (error) {
        // The element failed, not the drawing: the picture goes onto the
        // page untagged rather than being lost.
        if (out) *out = PDSElement{};
        FolioErrorFrame([&] {
            if (!emitted || !UnwrapContainer(gScribex->newContent, marked)) EmitElements(m_container, elements);
        });
        result = -11;
    }
    // Releases this method's own references on both the success and the error path. It has its own
    // error frame so that an error in releasing does not escape or change the result.
    FolioErrorFrame([&] {
        if (marked) PDERelease(marked);
        if (content) PDERelease(content);
    });
    return result;
}

// Puts the elements on the page without any tagging. Library errors are swallowed and the result
// is 0 in every case.
int CImageShape::AddContentToPage() {
    if (!gScribex) return 0;
    const std::vector<PDEElement> elements = OutputElements(*this);
    FolioErrorFrame([&] { EmitElements(m_container, elements); });
    return 0;
}

// Appends to the list without clearing it, so a caller can gather several shapes in one list. The
// order of the elements is kept.
int CImageShape::CollectContentElements(std::vector<PDEElement>& out) {
    const std::vector<PDEElement> elements = OutputElements(*this);
    out.insert(out.end(), elements.begin(), elements.end());
    return 0;
}

// Decides before printing whether the picture is replaced by its opaque PNG. Without a need for
// that, the base class does the work; otherwise RerenderPicture swaps the picture and this shape
// is attached to the new one. Returns 1 when nothing was done, 0 on success and a negative value
// when the swap failed.
int CImageShape::RenderContent(uint32_t* flags, int unused) {
    uint32_t ignored = 0;
    // Binding to a local when flags is null lets the rest of the method set and clear bits without
    // testing the pointer each time.
    uint32_t& f = flags ? *flags : ignored;
    f &= ~kShapeRender;
    CScribex* owner = gScribex;
    if (!owner) return 1;
    if (owner->pptMajorVersion >= 12 && CheckRenderable() < 0) return 1;
    if (!NeedsRerender()) {
        CShape::RenderContent(&f, unused);
        return 0;
    }

    PowerPoint::Shape* made = nullptr;
    const int result = RerenderPicture(&made);
    // The false argument takes over the reference that RerenderPicture detached, without adding
    // another one.
    PowerPoint::ShapePtr replacement(made, false);
    if (result < 0 || !replacement) {
        if (m_shadow) CShape::RenderContent(&f, unused);
    } else {
        // From here on the shape is the new picture, whatever else fails:
        // the old one is gone from the slide.
        try {
            // Attach rebinds this object to the new picture. If it or the calls after it throw,
            // the handler still stores the new pointer, because the old one refers to a deleted
            // shape.
            Attach(replacement, owner, gScribexOptions);
            replacement->GetFill()->PutTransparency(0);
            replacement->GetShadow()->PutTransparency(0);
        } catch (const _com_error&) {
            m_pptShape = replacement;
        }
    }
    // The flag follows the recorded alpha file and not the result of this call, so that it agrees
    // with the test ApplyTransparency makes.
    if (HasAlphaData(m_pngFile)) f |= kShapeRender;
    return result;
}

// Runs after printing and depends on its order: the image records are collected first, CropAlpha
// then measures them and sets the plane's size in m_pngFile, AssignRows shares out those rows, and
// SetSoftMask cuts each mask. Returns 1 when no image was printed, 0 on success, or the last
// negative code met.
int CImageShape::ApplyTransparency() {
    if (!HasAlphaData(m_pngFile)) return CShape::ApplyTransparency();
    PngExportInfo info{};
    if (CollectImageRecords(&info) == 0) return 1;

    std::vector<uint8_t> plane;
    if (const int read = ReadWholeFile(m_pngFile->path, plane); read < 0) return read;
    // The file holds the plane as exported; a crop of an earlier page is
    // made again from it.
    m_pngFile->width = m_pngFile->pngWidth;
    m_pngFile->height = m_pngFile->pngHeight;
    // The plane has one byte per pixel, so a file shorter than width times height would make the
    // mask code read past its end. The product is taken in 64 bits so that it cannot overflow.
    if (int64_t(m_pngFile->width) * m_pngFile->height > int64_t(plane.size())) return kScbxErrorOpenFailed;

    uint8_t* cropped = nullptr;
    int32_t croppedSize = 0;
    // Only 0 means that a cropped plane was made. Any other code leaves the full plane and its
    // full size in use, which is the normal case for a picture lying wholly on the slide.
    if (CropAlpha(plane.data(), int32_t(plane.size()), &cropped, &croppedSize) == 0) {
        std::unique_ptr<uint8_t, decltype(&std::free)> own(cropped, &std::free);
        try {
            plane.assign(cropped, cropped + croppedSize);
        } catch (const std::bad_alloc&) {
            return kScbxErrorOutOfMemory;
        }
    }
    AssignRows(&info);
    int result = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        // A failing band does not stop the others, so as many printed images as possible get their
        // mask.
        const int set = SetSoftMask(plane.data(), int32_t(plane.size()), int(i));
        if (set < 0) result = set;
    }
    return result;
}

bool CImageShape::NeedsRerender() {
    // The answer is cached: -2 means not tested yet, -1 that the picture must be rendered again, 0
    // that it need not be. The test selects shapes in PowerPoint, and for a master's picture makes
    // a copy, so it is done once per shape.
    if (m_rerenderState != -2) return m_rerenderState == -1;
    CScribex* owner = gScribex;
    if (!owner) return false;
    if (!m_pptShape) _com_issue_error(E_POINTER);
    m_pptShape->GetType();
    // Set before the tests, so each early return below is remembered as a no.
    m_rerenderState = 0;
    const int version = owner->pptMajorVersion;
    if (version == 9) return false;
    if (m_rotation != 0 && (version == 10 || version >= 12)) return false;

    // A master's or layout's picture is tested on a copy on the helper slide.
    PowerPoint::ShapePtr picture;
    bool copied = false;
    if (m_container && m_container->kind != kContainerSlide) {
        PowerPoint::Shape* copy = nullptr;
        CopyToHelperSlide(&copy, m_pptShape);
        picture.Attach(copy);
        copied = true;
        if (!picture) return false;
    } else {
        picture = m_pptShape;
    }
    // SelectForCopy clears the pointer it is given. Passing a second one keeps picture usable for
    // deleting the copy afterwards.
    PowerPoint::ShapePtr tested = picture;
    if (SelectForCopy(tested) == 0) m_rerenderState = -1;
    if (copied) picture->raw_Delete();
    return m_rerenderState == -1;
}

// Selects the picture in PowerPoint and reads whether the watched command bar control is enabled.
// Returns 0 when the control is disabled or there is no control, which NeedsRerender takes as a
// reason to render again, and 1 otherwise. The caller's pointer is null on return, whichever path
// is taken.
int CImageShape::SelectForCopy(PowerPoint::ShapePtr& picture) {
    struct Release {
        PowerPoint::ShapePtr& shape;
        ~Release() { shape = nullptr; }
    } release{picture};
    CScribex* owner = gScribex;
    if (!owner || !owner->commandBarControl) return 0;
    const bool helper = m_container && m_container->kind != kContainerSlide;
    if (owner->presentationDoc)
        owner->presentationDoc->SelectSlideForCopy(helper ? nullptr : m_container, helper,
                                                   m_container ? m_container->kind : kContainerSlide);
    if (!picture) return 1;
    _variant_t ignored;
    if (FAILED(InvokeMethodByName(picture, u"Select", &ignored, {_variant_t()}))) return 1;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    if (SUCCEEDED(owner->commandBarControl->get_Enabled(&enabled)) && enabled == VARIANT_FALSE) return 0;
    return 1;
}

// Replaces the picture on the slide by its opaque PNG and records the alpha file in m_pngFile. Up
// to the deletion of the old picture, each failure removes the new files and restores the old
// formatting. After it, errors are ignored, because there is nothing left to go back to. On
// success *out holds a reference that the caller must release.
int CImageShape::RerenderPicture(PowerPoint::Shape** out) {
    if (out) *out = nullptr;
    CScribex* owner = gScribex;
    if (!owner || !m_container) return kScbxErrorNoContent;
    if (!m_pptShape) _com_issue_error(E_POINTER);
    PowerPoint::ShapePtr picture = m_pptShape;

    SavedShapeFormat saved;
    // Line and shadow are cleared only when m_isPicture is 1; for other shapes only the rotation
    // is taken off before the copy.
    saved.flags = m_isPicture == 1 ? (kSaveRotation | kSaveLine | kSaveShadow) : kSaveRotation;
    {
        PowerPoint::ShapePtr handed = picture;
        SaveAndClearShapeFormat(&saved, handed);
    }

    _bstr_t alphaPath, pngPath;
    int32_t size = 0;
    PngExportInfo info{};
    // The names are emptied along with the files, so a later call, or a failure after the first
    // export, does not try to delete them again.
    auto dropFiles = [&] {
        DeleteIfNamed(alphaPath);
        DeleteIfNamed(pngPath);
        alphaPath = _bstr_t();
        pngPath = _bstr_t();
    };

    int result = -13;
    PowerPoint::ShapePtr added;
    long kept = 0;
    try {
        // The first export shows whether the picture has transparency of its own, with its line
        // and shadow taken off.
        bool exported = ExportPictureToPng(this, &alphaPath, &pngPath, &size, &info);
        if (exported && (saved.flags & kSaveShadow)) {
            // Without line and shadow the picture had transparency of its
            // own; the picture put out carries them again.
            dropFiles();
            SavedShapeFormat lineAndShadow = saved;
            lineAndShadow.flags &= ~kSaveRotation;
            // Line and shadow are back on the picture and will be part of the PNG. Keeping only
            // the rotation flag stops them from being put a second time on the replacement, or
            // back on the old picture after a failure.
            saved.flags &= kSaveRotation;
            PowerPoint::ShapePtr handed = picture;
            RestoreShapeFormat(&lineAndShadow, handed);
            exported = ExportPictureToPng(this, &alphaPath, &pngPath, &size, &info);
        }

        if (exported && size > 0) {
            float left = 0, top = 0, width = 0, height = 0;
            // The last argument is 0 only while the line is still held in saved, that is, while it
            // is missing from the exported PNG. The bounds must describe the same extent as the
            // PNG, or the size test below compares different things.
            GetVisualBoundsLTWH(&left, &top, &width, &height, (saved.flags & kSaveLine) ? 0 : 1);
            const PngSizeRecord png{info.width, info.height, info.xPixelsPerMetre, info.yPixelsPerMetre};
            if (PngMatchesSize(width, height, &png)) {
                // Read before the deletion, since the old picture's place in the stacking order is
                // lost with it.
                kept = picture->GetZOrderPosition();
                PowerPoint::Shapes* raw = nullptr;
                if (m_container->GetShapes(&raw, false) < 0 || !raw) _com_issue_error(E_POINTER);
                PowerPoint::ShapesPtr shapes(raw, false);
                // The replacement is on the slide before the picture goes.
                added = shapes->AddPicture(pngPath, Office::msoFalse, Office::msoTrue, left, top, width, height);
                // If the old picture cannot be deleted, the new one is taken away again, so the
                // slide does not end up with both.
                if (FAILED(picture->raw_Delete())) {
                    added->raw_Delete();
                    added = nullptr;
                } else {
                    result = 0;
                }
            }
        }
    } catch (const _com_error&) {
        // An exception can arrive after the new picture was added but before the old one went. The
        // raw call reports failure by its return value, so nothing new is thrown from the handler.
        if (added && result != 0) added->raw_Delete();
        added = nullptr;
        result = -13;
    }

    if (result != 0) {
        dropFiles();
        PowerPoint::ShapePtr handed = picture;
        try {
            RestoreShapeFormat(&saved, handed);
        } catch (const _com_error&) {
        }
        return kScbxErrorNoContent;
    }

    // The old picture is gone: what follows only finishes the new one.
    try {
        added->GetShadow()->PutVisible(Office::msoFalse);
        if (!owner->markerMode) {
            // A new picture starts on top and is sent back step by step. With the old picture at
            // position 3 of 5, the new one is at 5 once the old is gone, so 5 - 3 = 2 steps bring
            // it to 3.
            const long steps = added->GetZOrderPosition() - kept;
            for (long i = 0; i < steps; ++i) added->ZOrder(Office::msoSendBackward);
        }
    } catch (const _com_error&) {
    }
    // The opaque PNG was embedded in the slide when it was added, not linked, so its file is no
    // longer needed. The alpha file stays for ApplyTransparency.
    DeleteIfNamed(pngPath);
    if (!m_pngFile) m_pngFile = new PngFileRecord();
    // A shape rendered before already owns an alpha file; it is removed before its name is
    // overwritten, or it would be left on disk.
    DeleteIfNamed(m_pngFile->path);
    m_pngFile->path = alphaPath;
    m_pngFile->size = size;
    m_pngFile->pngWidth = m_pngFile->width = info.width;
    m_pngFile->pngHeight = m_pngFile->height = info.height;
    try {
        PowerPoint::ShapePtr handed = added;
        RestoreShapeFormat(&saved, handed);
    } catch (const _com_error&) {
    }
    if (out) *out = added.Detach();
    return 0;
}

// Rebuilds the list of printed images from m_contentElements in printing order, and returns their
// number. It reads the unfiltered list because a path under the picture may be needed to recolour
// a stencil. *info gets the first image's width and the sum of all heights, as the printer may cut
// one picture into bands.
int CImageShape::CollectImageRecords(PngExportInfo* info) {
    for (ImageRecord* record : m_images) delete record;
    m_images.clear();
    int32_t width = 0;
    int64_t heights = 0;
    const FolioError error = FolioErrorFrame([&] {
        PDEPath lastPath = nullptr;
        for (PDEElement e : m_contentElements) {
            if (!e) continue;
            const int32_t type = PDEObjectGetType(e);
            if (type == kPDEPath) {
                // Each image gets the nearest path before it. The path is kept after an image, so
                // several bands can share one.
                lastPath = e;
                continue;
            }
            if (type != kPDEImage) continue;
            auto record = std::make_unique<ImageRecord>();
            record->element = e;
            PDEImageGetAttrs(e, &record->attrs, sizeof record->attrs);
            record->precedingPath = lastPath;
            if (m_images.empty()) width = record->attrs.width;
            heights += record->attrs.height;
            m_images.push_back(record.release());
        }
    });
    if (error) {
        // A partial list would give the rows of the plane to the wrong bands, so an error leaves
        // no records at all.
        for (ImageRecord* record : m_images) delete record;
        m_images.clear();
        width = 0;
        heights = 0;
    }
    if (info) {
        info->width = width;
        info->height = int32_t(std::min<int64_t>(heights, std::numeric_limits<int32_t>::max()));
    }
    return int(m_images.size());
}

// Finds the slide area covered by the printed images together, for CropAlpha to compare with
// m_bounds. The rectangle stays at kUnsetCoord when there are no images, the library fails or the
// union is empty.
void CImageShape::ComputePictureRect() {
    m_pictureRect = {kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    if (!gScribex || m_images.empty()) return;
    FixedRect box{};
    MakeEmptyFixedRect(&box);
    if (FolioErrorFrame([&] {
            for (const ImageRecord* record : m_images) {
                FixedRect one{};
                PDEElementGetBBox(record->element, &one);
                UnionFixedRect(&box, &one);
            }
        }) ||
        IsEmptyFixedRect(box))
        return;
    // The boxes are in page coordinates and m_bounds is in slide coordinates, so the union is
    // converted before it is stored.
    const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
    PageRectToSlideRect(&box, &m_pictureRect, &mapping);
}

// Cuts the plane down to the part of the picture that was printed when it reaches beyond the
// slide. Returns 0 with a malloc'ed plane that the caller frees, and sets m_pngFile's width and
// height to match. With any other result those sizes are unchanged. Needs the records made by
// CollectImageRecords.
int CImageShape::CropAlpha(const uint8_t* alpha, int32_t size, uint8_t** out, int32_t* outSize) {
    if (out) *out = nullptr;
    if (outSize) *outSize = 0;
    if (!alpha || !out || !outSize || !m_pngFile || !gScribex || m_rotation != 0) return kScbxErrorNoContent;
    const int32_t columns = m_pngFile->pngWidth;
    const int32_t rows = m_pngFile->pngHeight;
    if (columns <= 0 || rows <= 0 || int64_t(columns) * rows > size) return kScbxErrorNoContent;
    const SlideRect& b = m_bounds;
    const float slideWidth = gScribex->slideWidth;
    const float slideHeight = gScribex->slideHeight;
    const bool overLeft = b.left < 0, overTop = b.top < 0;
    const bool overRight = b.right > slideWidth, overBottom = b.bottom > slideHeight;
    // Only a picture that crosses a slide edge can have been cut there, so the others skip the
    // measuring.
    if (!overLeft && !overTop && !overRight && !overBottom) return kScbxErrorNoContent;

    ComputePictureRect();
    const SlideRect& p = m_pictureRect;
    if (p.left == kUnsetCoord) return kScbxErrorNoContent;
    // Small differences between the shape's bounds and the printed area are taken as rounding.
    // More difference is allowed when several images make up the picture.
    const float tolerance = m_images.size() > 1 ? 3.0f : 1.0f;
    const bool cutX = std::fabs((b.right - b.left) - (p.right - p.left)) > tolerance;
    const bool cutY = std::fabs((b.bottom - b.top) - (p.bottom - p.top)) > tolerance;
    if (!cutX && !cutY) return kScbxErrorNoContent;

    // The mask must cover exactly what the printer kept of the picture: the
    // printed edges, mapped into the picture's pixels.
    int32_t x0 = 0, x1 = columns - 1, y0 = 0, y1 = rows - 1;
    if (cutX) PrintedSpan(b.left, b.right, p.left, p.right, overLeft, overRight, columns, &x0, &x1);
    if (cutY) PrintedSpan(b.top, b.bottom, p.top, p.bottom, overTop, overBottom, rows, &y0, &y1);
    const int32_t width = x1 - x0 + 1;
    const int32_t height = y1 - y0 + 1;
    auto* plane = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height)));
    if (!plane) return kScbxErrorNoContent;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(plane + size_t(y) * width, alpha + size_t(y0 + y) * columns + x0, size_t(width));
    // The pngWidth and pngHeight fields keep the exported size, so ApplyTransparency can start
    // again from the whole plane on a later page.
    m_pngFile->width = width;
    m_pngFile->height = height;
    *out = plane;
    *outSize = width * height;
    return 0;
}

// Shares the plane's rows among the printed bands in proportion to their pixel heights. Three
// bands of 200 over a plane of 100 rows get 100 * 200 / 600 = 33 rows each, and the last takes
// what remains, giving rows 0-32, 33-65 and 66-99.
void CImageShape::AssignRows(const PngExportInfo* info) {
    if (!m_pngFile || m_images.empty()) return;
    const int32_t height = m_pngFile->height;
    int64_t total = info ? info->height : 0;
    if (total <= 0)
        for (const ImageRecord* record : m_images) total += record->attrs.height;
    int32_t next = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        ImageRecord* record = m_images[i];
        int64_t rows = total > 0 ? int64_t(height) * record->attrs.height / total : 0;
        // The rounding down of each share must not leave the last rows
        // without an image.
        if (i + 1 == m_images.size() || m_images.size() == 1) rows = height - next;
        // A share of 0 rows gives a lastRow one below firstRow, which SetSoftMask recognises as a
        // band without a mask.
        record->firstRow = next;
        record->lastRow = int32_t(std::min<int64_t>(next + rows, height)) - 1;
        next = std::max(next, record->lastRow + 1);
    }
}

// Writes the band's rows of the plane as a grey image and sets it as the printed image's soft
// mask. Returns 0 when the mask is set, 1 when the band has no rows or is an inline image, and a
// negative code or another error code from the shared list otherwise.
int CImageShape::SetSoftMask(const uint8_t* alpha, int32_t size, int recordIndex) {
    if (!alpha || !m_pngFile || !gScribex || recordIndex < 0 || size_t(recordIndex) >= m_images.size())
        return kScbxErrorBadInput;
    ImageRecord* record = m_images[size_t(recordIndex)];
    const int32_t width = m_pngFile->width;
    const int32_t rows = record->lastRow - record->firstRow + 1;
    // A record without rows (a band too thin for a row of the plane) keeps no mask.
    if (width <= 0 || rows <= 0 || record->firstRow < 0) return 1;
    // The band's last row must lie inside the buffer, since the library is given a bare pointer
    // and a length below.
    if (int64_t(record->lastRow + 1) * width > size) return kScbxErrorBadInput;

    // A stencil has no colour samples of its own, so it is made a sampled image before the mask is
    // attached. The changed flags are stored in the record, so the same record is not converted
    // twice.
    if (IsStencilMask(record->attrs) && record->precedingPath) {
        uint32_t flags = uint32_t(record->attrs.flags);
        ConvertStencilToIndexed(record->element, &flags, record->precedingPath);
        record->attrs.flags = int32_t(flags);
    }
    PDEImage mask = nullptr;
    PDEColorSpace gray = nullptr;
    bool inlineImage = false;
    const FolioError error = FolioErrorFrame([&] {
        CosDoc cos = gScribex->cosDoc ? gScribex->cosDoc : PDDocGetCosDoc(gScribex->pdDoc);
        const CosObj image = PDEImageGetCosObj(record->element);
        // An inline image cannot name a soft mask (ISO 32000 8.9.7).
        if (CosObjGetType(image) != kCosStream) {
            inlineImage = true;
            return;
        }
        PDEImageAttrs attrs{};
        attrs.flags = (record->attrs.flags & 4) ? 5 : 1;
        attrs.width = width;
        attrs.height = rows;
        attrs.bitsPerComponent = 8;
        FixedMatrix matrix{};
        // The mask is created with the printed image's own matrix, so the two cover the same area.
        PDEElementGetMatrix(record->element, &matrix);
        gray = PDEColorSpaceCreateFromName(A("DeviceGray"));
        PDEFilterArray filters{};
        filters.count = 1;
        filters.entries[0].encodeParms = CosNewNull();
        filters.entries[0].decodeParms = CosNewNull();
        filters.entries[0].name = A("FlateDecode");
        mask = PDEImageCreate(&attrs, sizeof attrs, &matrix, gray, &filters, cos,
                              alpha + size_t(record->firstRow) * width, rows * width);
        const CosObj maskObj = PDEImageGetCosObj(mask);
        const CosObj dict = CosStreamDict(image);
        const CosObj intent = CosDictGet(dict, A("Intent"));
        if (CosObjGetType(intent) != kCosNull) CosDictPut(CosStreamDict(maskObj), A("Intent"), intent);
        // The mask is linked last, once it is complete, so an error before this point leaves the
        // printed image without a half-made mask.
        CosDictPut(dict, A("SMask"), maskObj);
    });
    FolioErrorFrame([&] {
        if (mask) PDERelease(mask);
        if (gray) PDERelease(gray);
    });
    if (error) return kScbxErrorGeneric;
    return inlineImage ? 1 : 0;
}

// A stencil mask paints its fill colour through its 0 samples (ISO 32000
// 8.9.6.2) over what the printer drew under it, here the preceding path. As
// an Indexed image (8.6.6.3) of those two colours it can take a soft mask:
//
//   /ColorSpace [/Indexed <base> 1 <image colour, path colour>]
void CImageShape::ConvertStencilToIndexed(PDEImage image, uint32_t* attrFlags, PDEPath precedingPath) {
    if (!image || !gScribex) return;
    // Errors are contained here and not reported, so SetSoftMask goes on to try the mask in any
    // case.
    FolioErrorFrame([&] {
        CosDoc cos = gScribex->cosDoc ? gScribex->cosDoc : PDDocGetCosDoc(gScribex->pdDoc);
        const CosObj dict = CosStreamDict(PDEImageGetCosObj(image));
        CosDictRemove(dict, A("ImageMask"));
        // Without ImageMask the image needs a colour space. Grey is the fallback that remains if
        // one of the returns below is taken before the Indexed space is ready.
        if (!CosDictKnown(dict, A("ColorSpace")))
            CosDictPut(dict, A("ColorSpace"), CosNewName(cos, false, A("DeviceGray")));
        if (attrFlags) *attrFlags |= 1;  // a sampled image now

        if (!precedingPath) return;
        PDEGraphicState imageState{}, pathState{};
        PDEElementGetGState(image, &imageState, sizeof imageState);
        PDEElementGetGState(precedingPath, &pathState, sizeof pathState);
        ColorPair pair{};
        // A lookup table has a single base space, so both colours must first be expressed in the
        // same one. If they cannot be paired, the image keeps its present colour space.
        if (PairMatchingColors(&imageState, &pathState, &pair) != 0) return;
        const int32_t components = PDEColorSpaceGetNumComps(pair.space);
        if (components <= 0 || components > 8) return;
        bool swap = false;
        const CosObj decode = CosDictGet(dict, A("Decode"));
        // By default sample 0 paints, so entry 0 is the image colour. A Decode array starting with
        // 1, as in [1 0], makes sample 1 paint, and the two entries change places.
        if (CosObjGetType(decode) == kCosArray && CosArrayLength(decode) > 0)
            swap = CosFloatValue(CosArrayGet(decode, 0)) != 0.0f;
        const PDEColorValue& first = swap ? pair.second : pair.first;
        const PDEColorValue& second = swap ? pair.first : pair.second;
        std::string lookup;
        // The table holds one byte per component, entry 0 before entry 1. A red image over a white
        // path in DeviceRGB gives FF 00 00 FF FF FF.
        for (int32_t k = 0; k < components; ++k) lookup.push_back(char(Component255(first.comps[k])));
        for (int32_t k = 0; k < components; ++k) lookup.push_back(char(Component255(second.comps[k])));

        // A device family is named; any other base is copied into the document.
        const FolioAtom family = PDEColorSpaceGetName(pair.space);
        const bool device = family == A("DeviceGray") || family == A("DeviceRGB") || family == A("DeviceCMYK");
        const CosObj base = device ? CosNewName(cos, false, family)
                                   : CosObjCopy(PDEColorSpaceGetCosObj(pair.space), cos, true);
        if (CosObjGetType(base) == kCosNull) return;
        const CosObj indexed = CosNewArray(cos, false, 4);
        CosArrayPut(indexed, 0, CosNewName(cos, false, A("Indexed")));
        CosArrayPut(indexed, 1, base);
        CosArrayPut(indexed, 2, CosNewInteger(cos, false, 1));
        CosArrayPut(indexed, 3, CosNewString(cos, false, lookup.data(), int64_t(lookup.size())));
        // The meaning of Decode is already built into the order of the table. Left in place, it
        // would be applied to the indices as well.
        CosDictRemove(dict, A("Decode"));
        CosDictPut(dict, A("ColorSpace"), indexed);
    });
}

// Copies the shape to the clipboard, takes PowerPoint's PNG rendering from it and writes two
// temporary files, the opaque PNG and the alpha plane. On true the caller owns both files. On
// false no file is left, the paths are untouched and *size, if given, is 0.
bool ExportPictureToPng(CImageShape* shape, _bstr_t* alphaPath, _bstr_t* pngPath, int32_t* size, PngExportInfo* info) {
    if (size) *size = 0;
    if (!shape || !shape->m_pptShape || !alphaPath || !pngPath || !size || !info || !gScribex) return false;

    // Only the copy made here may be taken: a copy that put nothing on the
    // clipboard leaves whatever was there before, a picture of something else.
    const DWORD before = GetClipboardSequenceNumber();
    if (FAILED(shape->m_pptShape->raw_Copy())) return false;
    // Windows raises this number whenever the clipboard's content changes, so an equal number
    // means the copy delivered nothing.
    if (GetClipboardSequenceNumber() == before) return false;
    const UINT format = RegisterClipboardFormatW(u"PNG");
    if (!format) return false;

    OpenedClipboard clipboard;
    if (!clipboard.IsOpen() || !IsClipboardFormatAvailable(format)) return false;
    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // A result of MAX_PATH or more is the length that would have been needed, and the buffer then
    // holds no usable path.
    if (length == 0 || length >= MAX_PATH) return false;
    HANDLE data = GetClipboardData(format);
    if (!data) return false;
    // Declared after clipboard, so it is destroyed first and the block is unlocked before the
    // clipboard object goes.
    LockedGlobal locked(data);
    if (!locked.bytes()) return false;

    const PngRenderContext context{gScribex->pptMajorVersion, shape->m_classCode == kRenderGradientRaster ? 0 : 1};
    PngImageInfo png{};
    size_t planeBytes = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> plane(
        DecodePngAlpha(locked.bytes(), locked.size(), &context, &png, &planeBytes), &std::free);
    // The plane's size is handed on as int32_t, and an empty plane means there is no alpha to
    // restore, so the picture is left as it is.
    if (!plane || planeBytes == 0 || planeBytes > size_t(std::numeric_limits<int32_t>::max())) return false;

    const _bstr_t opaque = NewTempFile(folder);
    const _bstr_t alpha = NewTempFile(folder);
    // Both files already exist once they are named, so any failure deletes the pair. The outputs
    // are set only after both have been written in full.
    if (opaque.length() == 0 || alpha.length() == 0 || WriteOpaquePngFile(locked.bytes(), locked.size(), opaque) != 0 ||
        !WriteWholeFile(alpha, plane.get(), planeBytes)) {
        DeleteIfNamed(opaque);
        DeleteIfNamed(alpha);
        return false;
    }
    *pngPath = opaque;
    *alphaPath = alpha;
    *size = int32_t(planeBytes);
    info->width = int32_t(png.width);
    info->height = int32_t(png.height);
    info->xPixelsPerMetre = int32_t(png.xPixelsPerMetre);
    info->yPixelsPerMetre = int32_t(png.yPixelsPerMetre);
    return true;
}
