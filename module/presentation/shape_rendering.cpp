// Rendering and transparency: substitutes for shapes whose look the printed
// content cannot carry.
//
// Before printing, a shape with transparency or effects gets a duplicate
// directly below it in the z-order. On the raster route the duplicate is
// copied to the clipboard and PowerPoint's "PNG" rendering is pasted back
// as a picture in its place; the shape's own fill (and shadow and line) is
// hidden so the picture shows them with their transparency. On the
// transparency route (PowerPoint before 12) the transparency is taken out of
// PowerPoint and, after printing, put back on the printed fill and shadow
// elements as ExtGState constant alpha (ISO 32000 11.6.4.4).
//
// Whatever a render attempt leaves on the slide before it fails (the
// duplicate or its picture, the begin marker made for it) is deleted again,
// so a failed shape prints exactly once, as PowerPoint prints it.
#include "presentation/shape_rendering.h"
#include "presentation/opened_clipboard.h"

#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "pdf/folio_tables.h"
#include "pdf/pdf_cos_entries.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_effects.h"
#include "presentation/shape_factory.h"
#include "support/conversion_options.h"
#include "support/output_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsRasterKind(int32_t kind) { return kind == kRenderGradientRaster || kind == kRenderEffectRaster; }

// Shape.Type of the shapes whose duplicate keeps its fill on the
// transparency route: auto shape, callout, freeform, line, text effect.
bool IsOutlineType(int32_t type) {
    return type == Office::msoAutoShape || type == Office::msoCallout || type == Office::msoFreeform ||
           type == Office::msoLine || type == Office::msoTextEffect;
}

// A fresh RenderRecord in the shape, replacing an older one.
RenderRecord* NewRenderRecord(CShape* shape) {
    DeleteRenderRecord(shape->m_renderSubstitute);
    shape->m_renderSubstitute = new RenderRecord();
    return shape->m_renderSubstitute;
}

// Writes the bytes to a new file; false (and no file) when anything fails.
bool WriteTempFile(const _bstr_t& path, const void* bytes, size_t size) {
    if (path.length() == 0 || size > 0xFFFFFFFFu) return false;
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    const bool closed = CloseHandle(file) != FALSE;
    if (ok && closed) return true;
    DeleteFileW(path);
    return false;
}

// The clipboard's "PNG" rendering of the copied shape in a temporary file,
// when its physical size is the rectangle's; an empty name otherwise. Only
// a clipboard that changed since `before` holds the copy just made: an
// older PNG is never taken for it.
_bstr_t TakeClipboardPng(CShape* shape, float width, float height, DWORD before) {
    if (GetClipboardSequenceNumber() == before) return _bstr_t();
    OpenedClipboard clipboard;
    if (!clipboard.IsOpen()) return _bstr_t();
    const UINT format = clipboard.FindPngFormat();
    if (!format) return _bstr_t();
    HANDLE data = GetClipboardData(format);
    if (!data) return _bstr_t();
    const void* bytes = GlobalLock(data);
    if (!bytes) return _bstr_t();
    const size_t size = GlobalSize(data);
    _bstr_t path;
    if (shape->PngDataMatchesSize(width, height, static_cast<const uint8_t*>(bytes), size)) {
        path = MakeTempFileName();
        if (!WriteTempFile(path, bytes, size)) path = _bstr_t();
    }
    GlobalUnlock(data);
    return path;
}

bool IsTextElement(PDEElement element) { return PDEObjectGetType(element) == kPDEText; }

// The shadow and fill steps: which = kTransparencyFill, with
// kTransparencyStroke for shadows, on every non-text element of the range.
int ApplyToRange(CShape* shape, int first, int count, int elementCount, float transparency, int which) {
    const int end = std::min({first + count, elementCount, static_cast<int>(shape->m_contentElements.size())});
    int result = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        PDEElement element = shape->m_contentElements[static_cast<size_t>(i)];
        if (!element) continue;
        bool text = false;
        if (FolioErrorFrame([&] { text = IsTextElement(element); })) return kScbxErrorGeneric;
        if (text) continue;
        result = ApplyTransparencyToElement(element, transparency, gScribex->cosDoc, which);
    }
    return result;
}

}  // namespace

void DeleteRenderRecord(RenderRecord* record) {
    if (!record) return;
    delete record->substitute;
    delete record;
}

int CShape::CheckRenderable() {
    if (!m_pptShape) return -17;
    const CScribex* owner = gScribex;
    if (!owner) return -21;
    PowerPoint::ThreeDFormat* threeD = nullptr;
    if (SUCCEEDED(m_pptShape->get_ThreeD(&threeD)) && threeD) {
        Office::MsoTriState visible = Office::msoFalse;
        const bool shown = SUCCEEDED(threeD->get_Visible(&visible)) && visible != 0;
        threeD->Release();
        if (shown) return -21;
    }
    if (owner->pptMajorVersion < 12) return 0;
    if (m_rotation != 0) return -21;
    if (m_fill && m_fill->type == Office::msoFillBackground) return -21;
    if (gScribexOptions && gScribexOptions->collectEffectShapes && HasEffectRecord()) return -21;
    return 0;
}

int CShape::GetRenderKind(int32_t* kind) {
    if (!m_pptShape) return kScbxErrorNoContent;
    if ((m_classCode & ~0xFFFF) == 0x10000) return -14;
    const CScribex* owner = gScribex;
    if (!owner) return kScbxErrorNoContent;
    int32_t chosen = kRenderTransparency;
    if (owner->pptMajorVersion >= 12) {
        if (!HasFillTransparency()) return kScbxErrorNoContent;
        NewRenderRecord(this)->isRaster = 1;
        chosen = kRenderEffectRaster;
    } else if (NeedsGradientRaster()) {
        NewRenderRecord(this)->isRaster = 1;
        chosen = kRenderGradientRaster;
    } else {
        const float shadow = m_shadow && m_shadow->format ? m_shadow->format->GetTransparency() : 0.0f;
        const float fill = m_fill && m_fill->format ? m_fill->format->GetTransparency() : 0.0f;
        if (shadow <= 0 && fill <= 0) return kScbxErrorNoContent;
        const bool outline = IsOutlineType(m_shapeType);
        if (outline && !m_shadow) return kScbxErrorNoContent;
        NewRenderRecord(this)->outlineShape = outline ? 1 : 0;
    }
    if (kind) *kind = chosen;
    return 0;
}

int CShape::RenderContent(uint32_t* flags, int) {
    uint32_t ignored = 0;
    uint32_t& f = flags ? *flags : ignored;
    f &= ~kShapeRender;
    if (CheckRenderable() < 0) return 1;
    const CScribex* owner = gScribex;

    int32_t kind = 0;
    int result = 0;
    if (GetRenderKind(&kind) == 0) {
        result = RenderWorker(kind);
        CShape* substitute = m_renderSubstitute ? m_renderSubstitute->substitute : nullptr;
        if (result == 0 && substitute) {
            f |= kShapeChildrenUngrouped;
            if (IsRasterKind(kind)) {
                uint32_t substituteFlags = kShapeRender;
                substitute->RenderContent(&substituteFlags, 0);
                if (!(substituteFlags & kShapeRender)) {
                    // The picture will not be repaired: it must not print,
                    // and the shape prints as it is.
                    if (substitute->m_pptShape) substitute->m_pptShape->PutVisible(Office::msoFalse);
                    return 0;
                }
                f |= substituteFlags;
                HideRenderedParts();
                return 0;
            }
        } else if (result == 0) {
            result = -11;
        }
    }
    if (owner->pptMajorVersion >= 12) return 1;

    // Before 12 PowerPoint prints transparency opaque: take it out and give
    // it back to the printed elements as opacity.
    auto takeOut = [&](float transparency, float AlphaPair::*slot, auto&& clear) {
        if (!(transparency > 0)) return;
        if (!m_alpha) m_alpha = new AlphaPair();
        m_alpha->*slot = transparency;
        clear();
        f |= kShapeRender;
    };
    if (m_fill && m_fill->format) {
        PowerPoint::FillFormat* fill = m_fill->format;
        takeOut(fill->GetTransparency(), &AlphaPair::fillTransparency, [&] { fill->PutTransparency(0); });
    }
    if (m_shadow && m_shadow->format) {
        PowerPoint::ShadowFormat* shadow = m_shadow->format;
        takeOut(shadow->GetTransparency(), &AlphaPair::shadowTransparency, [&] { shadow->PutTransparency(0); });
    }
    return result;
}

int CShape::RenderWorker(int32_t kind) {
    CScribex* owner = gScribex;
    if (!owner || !m_container) return kScbxErrorGeneric;
    if (!m_pptShape) _com_issue_error(E_POINTER);
    PowerPoint::ShapesPtr shapes;
    {
        PowerPoint::Shapes* raw = nullptr;
        if (m_container->GetShapes(&raw, false) < 0 || !raw) return kScbxErrorGeneric;
        shapes.Attach(raw);
    }
    RenderRecord* record = m_renderSubstitute ? m_renderSubstitute : NewRenderRecord(this);
    const bool raster = IsRasterKind(kind);

    PowerPoint::ShapePtr marker;  // the begin marker made for the duplicate
    PowerPoint::ShapePtr copy;    // the duplicate, or the picture pasted for it
    auto discard = [&] {
        if (copy) copy->raw_Delete();
        copy = nullptr;
        if (marker) {
            if (owner->beginMarkerShape == marker.GetInterfacePtr()) {
                owner->beginMarkerShape->Release();
                owner->beginMarkerShape = nullptr;
            }
            marker->raw_Delete();
            marker = nullptr;
        }
    };

    // The substitute is made in the conversion's context. Without one (a
    // shape rendered on its own) a context of this call stands in: a new
    // process-wide one would be released again here, and its last release
    // clears the pointers the caller still reads.
    DocumentContext* context = nullptr;
    DocumentContext standIn;
    if (gDocumentContext) {
        AcquireDocumentContext(&context, owner, gScribexOptions);
    } else {
        standIn.owner = owner;
        standIn.options = gScribexOptions;
    }
    struct ContextRelease {
        DocumentContext* context;
        ~ContextRelease() { ReleaseDocumentContext(context); }
    } contextRelease{context};
    DocumentContext* made = context ? context : &standIn;

    try {
        if (owner->markerMode) {
            PowerPoint::Shape* line = nullptr;
            AddMarkerLine(kMarkerBegin, shapes, owner, &line);
            marker.Attach(line);
        }
        copy = m_pptShape->Duplicate()->Item(_variant_t(1L));
        copy->PutLeft(m_bounds.left);
        copy->PutTop(m_bounds.top);
        if (raster && RasterizeShapeToPng(this, copy, kind) < 0) {
            discard();
            return kScbxErrorGeneric;
        }

        PowerPoint::LineFormatPtr line = copy->GetLine();
        PowerPoint::FillFormatPtr fill = copy->GetFill();
        PowerPoint::ShadowFormatPtr shadow = copy->GetShadow();
        if (raster) {
            line->PutVisible(Office::msoFalse);
            fill->PutVisible(Office::msoFalse);
            shadow->PutVisible(Office::msoFalse);
        } else if (owner->pptMajorVersion < 12) {
            shadow->PutVisible(Office::msoFalse);
            if (!record->outlineShape) {
                fill->PutVisible(Office::msoFalse);
                if (owner->pptMajorVersion == 9 && line->GetVisible() != 0) {
                    line->PutVisible(Office::msoFalse);
                    record->lineHidden = 1;
                }
            } else {
                fill->PutTransparency(0);
            }
        }

        if (!owner->markerMode) {
            long first = 0;
            if (GetZOrderRange(this, &first, nullptr) == 0) {
                const long position = copy->GetZOrderPosition();
                for (long i = 0; i < position - first; ++i) copy->ZOrder(Office::msoSendBackward);
            }
        }

        CShape* substitute = nullptr;
        if (CreateShape(made, m_container, copy, &substitute, m_parent, 1) != 0 || !substitute) {
            delete substitute;
            discard();
            return kScbxErrorGeneric;
        }
        record->substitute = substitute;
        substitute->m_classCode = kind;
        if (owner->markerMode) {
            substitute->m_markerBits = kBeginMarkerPlaced;
            substitute->m_actionFlags |= kShapeMarkersPlaced;
        } else {
            substitute->AddMarkers();
        }
    } catch (const _com_error&) {
        if (record->substitute) {
            delete record->substitute;
            record->substitute = nullptr;
        }
        discard();
        return kScbxErrorGeneric;
    }
    return 0;
}

int RasterizeShapeToPng(CShape* shape, PowerPoint::ShapePtr& pptShape, int32_t kind) {
    if (!shape || !pptShape || !shape->m_container) return kScbxErrorGeneric;
    int result = -11;
    PowerPoint::Shape* duplicate = pptShape;

    PowerPoint::LineFormatPtr line = duplicate->GetLine();
    PowerPoint::ThreeDFormatPtr threeD = duplicate->GetThreeD();
    PowerPoint::ShadowFormatPtr shadow = duplicate->GetShadow();
    float left = shape->m_bounds.left;
    float top = shape->m_bounds.top;
    float width = shape->m_bounds.right - shape->m_bounds.left;
    float height = shape->m_bounds.bottom - shape->m_bounds.top;
    if (kind == kRenderGradientRaster) {
        line->PutVisible(Office::msoFalse);
        threeD->PutVisible(Office::msoFalse);
        shadow->PutVisible(Office::msoFalse);
    } else if (kind == kRenderEffectRaster) {
        threeD->PutVisible(Office::msoFalse);
        shape->GetVisualBoundsLTWH(&left, &top, &width, &height, 1);
    }
    // The text stays vector text in the shape itself.
    if (duplicate->GetHasTextFrame() != 0) {
        PowerPoint::TextFramePtr frame = duplicate->GetTextFrame();
        frame->PutAutoSize(PowerPoint::ppAutoSizeNone);
        frame->GetTextRange()->PutText(_bstr_t(u""));
    }

    SavedShapeFormat saved;
    saved.flags = kSaveRotation;  // an unrotated raster; the picture gets the rotation back
    {
        PowerPoint::ShapePtr handed = pptShape;
        SaveAndClearShapeFormat(&saved, handed);
    }

    // The clipboard is closed again before PowerPoint is asked for anything.
    _bstr_t pngFile;
    const DWORD before = GetClipboardSequenceNumber();
    if (SUCCEEDED(duplicate->raw_Copy())) pngFile = TakeClipboardPng(shape, width, height, before);

    if (pngFile.length() != 0) {
        try {
            PowerPoint::ShapesPtr shapes;
            PowerPoint::Shapes* raw = nullptr;
            if (shape->m_container->GetShapes(&raw, false) >= 0 && raw) {
                shapes.Attach(raw);
                PowerPoint::ShapePtr picture = shapes->AddPicture(pngFile, Office::msoFalse, Office::msoTrue, left, top,
                                                                  width, height);
                if (FAILED(duplicate->raw_Delete())) {
                    picture->raw_Delete();
                } else {
                    pptShape = picture;
                    result = 0;
                }
            }
        } catch (const _com_error&) {
            result = -11;
        }
        DeleteFileW(pngFile);
    }

    PowerPoint::ShapePtr handed = pptShape;
    RestoreShapeFormat(&saved, handed);
    return result;
}

void CShape::HideRenderedParts() {
    if (!m_pptShape || !m_renderSubstitute || !m_renderSubstitute->substitute) return;
    const int32_t kind = m_renderSubstitute->substitute->m_classCode;
    if (kind != kRenderGradientRaster && kind != kRenderEffectRaster) return;
    m_pptShape->GetFill()->PutVisible(Office::msoFalse);
    if (kind != kRenderEffectRaster) return;
    m_pptShape->GetShadow()->PutVisible(Office::msoFalse);
    m_pptShape->GetLine()->PutVisible(Office::msoFalse);
}

int CShape::ApplyTransparency() {
    int n = static_cast<int>(m_contentElements.size());
    if (m_alpha && n >= 1) {
        int fill = 0;
        int shadow = 0;
        if (SplitForTransparency(this, n, &fill, &shadow) < 0) return 0;
        int result = 0;
        if (m_alpha->shadowTransparency > 0) {
            result = ApplyShadowTransparency(this, n, shadow);
            if (result >= 0 && shadow >= 2) GroupShadowElements(this, &n, &shadow);
        }
        if (m_alpha->fillTransparency > 0) result = ApplyFillTransparency(this, n, fill, shadow);
        return result;
    }
    if (m_renderSubstitute && m_renderSubstitute->isRaster && m_renderSubstitute->substitute)
        return m_renderSubstitute->substitute->ApplyTransparency();
    return 0;
}

int SplitForTransparency(CShape* shape, int elementCount, int* fillCount, int* shadowCount) {
    int fill = 0;
    int shadow = 0;
    auto answer = [&](int result) {
        if (fillCount) *fillCount = fill;
        if (shadowCount) *shadowCount = shadow;
        return result;
    };
    if (!shape || !shape->m_alpha) return answer(-1);
    const int n = elementCount;
    const RenderRecord* record = shape->m_renderSubstitute;
    if (!record) {
        fill = n;
    } else {
        const int r = record->substituteElementCount;
        if (!shape->m_fill) {
            if (!shape->m_shadow) return answer(-1);
            shadow = n - r;
        } else if (shape->m_shadow) {
            if (record->outlineShape) {
                fill = r;
                shadow = n - r;
            } else {
                fill = CountFillElements(shape, n);
                shadow = (n - r) - fill;
            }
        } else {
            fill = n - r;
        }
    }
    // A count read from elsewhere never reaches past the elements there are.
    fill = std::clamp(fill, 0, std::max(n, 0));
    shadow = std::clamp(shadow, 0, std::max(n - fill, 0));
    return answer(n - fill - shadow);
}

int CountFillElements(CShape* shape, int elementCount) {
    if (!shape) return 0;
    const RenderRecord* record = shape->m_renderSubstitute;
    const int r = record ? record->substituteElementCount : 0;
    const int size = static_cast<int>(shape->m_contentElements.size());
    int count = 0;
    bool strokedAndFilled = false;
    FolioErrorFrame([&] {
        for (int i = std::min(elementCount - r - 1, size - 1); i >= 1; --i) {
            PDEElement element = shape->m_contentElements[static_cast<size_t>(i)];
            if (!element) break;
            const int32_t type = PDEObjectGetType(element);
            // Paths, images (3) and the library's kind 16 make up a fill.
            if (type != kPDEPath && type != 3 && type != 16) break;
            ++count;
            if (type == kPDEPath) {
                const int32_t op = PDEPathGetPaintOp(element);
                if ((op & kPDEStroke) && (op & (kPDEFill | kPDEEoFill))) strokedAndFilled = true;
            }
        }
    });
    int expected = record && record->lineHidden ? 3 : 2;
    if (strokedAndFilled) --expected;
    if (shape->m_classCode != kClassText) return std::min(count, expected);
    return count < expected ? count : std::min(count - 1, expected);
}

int ApplyShadowTransparency(CShape* shape, int elementCount, int shadowCount) {
    if (!shape || !shape->m_alpha || !gScribex) return kScbxErrorGeneric;
    return ApplyToRange(shape, 0, shadowCount, elementCount, shape->m_alpha->shadowTransparency,
                        kTransparencyFill | kTransparencyStroke);
}

int ApplyFillTransparency(CShape* shape, int elementCount, int fillCount, int firstIndex) {
    if (!shape || !shape->m_alpha || !gScribex) return kScbxErrorGeneric;
    return ApplyToRange(shape, firstIndex, fillCount, elementCount, shape->m_alpha->fillTransparency,
                        kTransparencyFill);
}

// The shadow's paths as one form XObject (ISO 32000 8.10) in a knockout
// transparency group (11.4.5), so the parts of a shadow that overlap do
// not darken each other:
//
//   << /Type /XObject /Subtype /Form /BBox <the shape's m_bbox>
//      /Matrix [1 0 0 1 0 0]
//      /Group << /S /Transparency /K true /I false >> ... >>
int GroupShadowElements(CShape* shape, int* elementCount, int* shadowCount) {
    if (!shape || !elementCount || !shadowCount || !gScribex) return kScbxErrorGeneric;
    std::vector<PDEElement>& elements = shape->m_contentElements;
    const int limit = std::min({*shadowCount, *elementCount, static_cast<int>(elements.size())});
    PDEContent content = nullptr;
    PDEForm form = nullptr;
    std::vector<PDEElement> moved;
    const FolioError error = FolioErrorFrame([&] {
        for (int i = 0; i < limit; ++i)
            if (elements[static_cast<size_t>(i)] && !IsTextElement(elements[static_cast<size_t>(i)]))
                moved.push_back(elements[static_cast<size_t>(i)]);
        if (moved.empty()) return;
        content = PDEContentCreate();
        for (PDEElement element : moved) PDEContentAddElem(content, FOLIO_AFTER_LAST, element);
        CosDoc doc = gScribex->cosDoc;
        CosObj stream{};
        CosObj resources{};
        PDEContentToCosObj(content, kPDEContentToForm, doc, &stream, &resources);
        CosObj dict = CosStreamDict(stream);
        const FixedRect& box = shape->m_bbox;
        CosObj bbox = CosNewArray(doc, false, 4);
        const Fixed edges[] = {box.left, box.bottom, box.right, box.top};
        for (int32_t k = 0; k < 4; ++k) CosArrayPut(bbox, k, CosNewFixed(doc, false, edges[k]));
        CosDictPut(dict, AtomFromString("BBox"), bbox);
        CosObj matrix = CosNewArray(doc, false, 6);
        const Fixed identity[] = {FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
        for (int32_t k = 0; k < 6; ++k) CosArrayPut(matrix, k, CosNewFixed(doc, false, identity[k]));
        CosDictPut(dict, AtomFromString("Matrix"), matrix);
        CosObj group = CosNewDict(doc, false, 3);
        CosDictPut(group, AtomFromString("S"), CosNewName(doc, false, AtomFromString("Transparency")));
        CosDictPut(group, AtomFromString("K"), CosNewBoolean(doc, false, true));
        CosDictPut(group, AtomFromString("I"), CosNewBoolean(doc, false, false));
        CosDictPut(dict, AtomFromString("Group"), group);
        const FixedMatrix unit{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, 0, 0};
        form = PDEFormCreateFromCosObj(stream, resources, &unit);
    });
    if (content) FolioErrorFrame([&] { PDERelease(content); });
    if (error) {
        if (form) FolioErrorFrame([&] { PDERelease(form); });
        return kScbxErrorGeneric;
    }
    if (!form) return 0;
    // The elements now live in the form; the shape keeps the form in their place.
    std::vector<PDEElement> kept;
    kept.reserve(elements.size() - moved.size() + 1);
    kept.push_back(form);
    size_t next = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (next < moved.size() && static_cast<int>(i) < limit && elements[i] == moved[next]) {
            ++next;
            continue;
        }
        kept.push_back(elements[i]);
    }
    elements.swap(kept);
    const int removed = static_cast<int>(moved.size());
    *shadowCount = *shadowCount - removed + 1;
    *elementCount = *elementCount - removed + 1;
    shape->m_elementIndex = 0;
    return 0;
}

int GetZOrderRange(CShape* shape, long* first, long* last) {
    if (!shape) return -17;
    if (!shape->m_children.empty()) {
        int result = 0;
        if (first) result = GetZOrderRange(shape->m_children.front(), first, nullptr);
        if (last && result == 0) result = GetZOrderRange(shape->m_children.back(), nullptr, last);
        return result;
    }
    if (!shape->m_pptShape) return -17;
    const long position = shape->m_pptShape->GetZOrderPosition();
    if (first) *first = (shape->m_markerBits & kBeginMarkerPlaced) ? position - 1 : position;
    if (last) *last = (shape->m_markerBits & kEndMarkerPlaced) ? position + 1 : position;
    return 0;
}
