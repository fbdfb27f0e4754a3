// The shape factory. Two stages: PowerPoint's shape type (for placeholders
// the placeholder type and what the placeholder holds) gives a ShapeKind;
// the kind, the text and picture tests and the parent give the class. On
// the way, embedded and linked OLE objects are queued as attachments.
#include "presentation/shape_factory.h"

#include <cmath>
#include <memory>

#include "presentation/cell_shape.h"
#include "presentation/com_identity.h"
#include "presentation/document_context.h"
#include "presentation/group_shape.h"
#include "presentation/image_shape.h"
#include "presentation/ole_attachments.h"
#include "presentation/ppt_text_ops.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_effects.h"
#include "presentation/slide.h"
#include "presentation/table_shape.h"
#include "presentation/text_shape.h"
#include "presentation/u3d_shape.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// Mask bits telling IsContainedPlaceholder which contained types its caller will take. CreateShape
// asks for a table first; KindOfObjectPlaceholder then asks for table, picture or SmartArt, and
// for an autoshape only once the picture and text tests have failed.
constexpr uint32_t kContainsTable = 1;
constexpr uint32_t kContainsPicture = 2;
constexpr uint32_t kContainsSmartArt = 4;
constexpr uint32_t kContainsAutoShape = 8;

// An unknown version is 0, so the version checks take the branches for PowerPoint before 12. A
// result of 12 or more also proves that context is not null, which ProbeShape relies on when it
// reads context->options.
int PptVersion(const DocumentContext* context) {
    return context && context->owner ? context->owner->pptMajorVersion : 0;
}

// CreateShape sends neither placeholders nor OLE objects here, as it sorts those itself. Types not
// listed, such as freeforms and lines, become Probe: without force they get an object only if
// ProbeShape finds something to show.
ShapeKind KindOfShapeType(int32_t type) {
    switch (type) {
        case Office::msoAutoShape:
        case Office::msoCallout:
        case Office::msoTextEffect:
        case Office::msoTextBox:
            return ShapeKind::Text;
        case Office::msoLinkedPicture:
        case Office::msoPicture:
            return ShapeKind::Picture;
        case Office::msoGroup:
            return ShapeKind::Group;
        case Office::msoTable:
            return ShapeKind::Table;
        case Office::msoChart:
        case Office::msoComment:
        case Office::msoFormControl:
        case Office::msoMedia:
        case Office::msoCanvas:
        case Office::msoDiagram:
        case Office::msoSmartArt:
            return ShapeKind::Plain;
        default:
            return ShapeKind::Probe;
    }
}

ShapeKind KindOfPlaceholderType(int32_t type) {
    // Relies on the order of the enum: Title to VerticalBody and SlideNumber to Date are unbroken
    // runs, with the object, chart and bitmap placeholders between them.
    if ((type >= PowerPoint::ppPlaceholderTitle && type <= PowerPoint::ppPlaceholderVerticalBody) ||
        (type >= PowerPoint::ppPlaceholderSlideNumber && type <= PowerPoint::ppPlaceholderDate))
        return ShapeKind::Text;
    if (type == PowerPoint::ppPlaceholderBitmap) return ShapeKind::Picture;
    return ShapeKind::OleOrPicture;
}

// The object placeholder holds whatever was put into it.
ShapeKind KindOfObjectPlaceholder(PowerPoint::Shape* shape, PowerPoint::PlaceholderFormat* format, int version) {
    ShapeKind kind = ShapeKind::None;
    // The property read comes first because it leaves the presentation alone, while
    // DuplicateIsPicture makes a copy in it. The order also decides the class: the autoshape is
    // asked for after the text test, since it answers Probe where a shape with text has to become
    // Text.
    if (version >= 12 &&
        IsContainedPlaceholder(shape, format, kContainsTable | kContainsPicture | kContainsSmartArt, &kind))
        return kind;
    if (DuplicateIsPicture(shape)) return ShapeKind::Picture;
    if (HasNonBlankText(shape, nullptr)) return ShapeKind::Text;
    if (version >= 12 && IsContainedPlaceholder(shape, format, kContainsAutoShape, &kind)) return kind;
    return ShapeKind::Plain;
}

// PDF/A-1 and PDF/A-2 forbid embedded files, PDF/X forbids them too.
bool StandardAllowsAttachments(int32_t standard) {
    // By these tests 0, 5, 6 and 9 upwards allow attachments; 1 to 4, 7, 8 and negative values do
    // not.
    return standard == 0 || standard == 5 || standard == 6 || standard > 8;
}

// A null container gives -1 as well, since dynamic_cast of a null pointer is null.
int PageIndexOf(CShapeContainer* container) {
    auto* slide = dynamic_cast<CSlide*>(container);
    return slide ? slide->pageIndex : -1;
}

// Only the presence of a format matters, so each object is released at once. The raw accessors let
// a shape that lacks one answer with an error code and raise nothing.
bool HasOleOrPictureFormat(PowerPoint::Shape* shape) {
    PowerPoint::OLEFormat* ole = nullptr;
    if (SUCCEEDED(shape->get_OLEFormat(&ole)) && ole) {
        ole->Release();
        return true;
    }
    PowerPoint::PictureFormat* picture = nullptr;
    if (SUCCEEDED(shape->get_PictureFormat(&picture)) && picture) {
        picture->Release();
        return true;
    }
    return false;
}

// The probe of a shape that is neither text nor picture: a picture fill or
// effects make an image shape, else a visible line or fill a plain one.
CShape* ProbeShape(DocumentContext* context, PowerPoint::Shape* shape) {
    PowerPoint::LineFormatPtr line;
    PowerPoint::FillFormatPtr fill;
    PowerPoint::LineFormat* lineRaw = nullptr;
    PowerPoint::FillFormat* fillRaw = nullptr;
    if (SUCCEEDED(shape->get_Line(&lineRaw)) && lineRaw) line.Attach(lineRaw);
    if (SUCCEEDED(shape->get_Fill(&fillRaw)) && fillRaw) fill.Attach(fillRaw);
    const int version = PptVersion(context);
    Office::MsoShapeType type{};
    HRESULT typeRead = shape->get_Type(&type);
    bool lineVisible = false, fillVisible = false;
    // From version 15 on, a shape whose type reads as mixed is taken to have no visible line or
    // fill, so only an image from CreatePictureFillShape can still give it an object.
    if (!(version >= 15 && SUCCEEDED(typeRead) && type == Office::msoShapeTypeMixed)) {
        lineVisible = line && IsLineVisible(line);
        fillVisible = fill && IsFillVisible(fill);
    }
    CShape* made = nullptr;
    if (version >= 12 && context->options && context->options->renderEffects)
        made = CreatePictureFillShape(context, shape, line, fill, lineVisible, fillVisible);
    if (!made && (lineVisible || fillVisible)) made = new CShape;
    return made;
}

// Null means that the shape gets no object, which CreateShape turns into -21. force matters only
// where ProbeShape would be asked, for Probe and for Text without usable content: it gives a plain
// CShape at once. The caller owns the result.
CShape* MakeForKind(ShapeKind kind, DocumentContext* context, CShapeContainer* container, PowerPoint::Shape* shape,
                    CShape* parent, int force) {
    switch (kind) {
        case ShapeKind::Text: {
            int hasFrame = 0;
            bool hasText = HasNonBlankText(shape, &hasFrame);
            // In a table a blank cell still gets its object if it has a text frame; elsewhere
            // blank text goes on to the picture test.
            if (parent && parent->m_classCode == kClassTable) {
                if (hasText || hasFrame) return new CCellShape;
            } else if (hasText) {
                return new CTextShape;
            } else if (IsPictureOnlyShape(container, shape, context->owner)) {
                return new CImageShape(1);
            }
            return force ? new CShape : ProbeShape(context, shape);
        }
        case ShapeKind::Picture:
            return new CImageShape(1);
        case ShapeKind::Group:
            return new CGroupShape;
        case ShapeKind::Table:
            return new CTableShape;
        case ShapeKind::OleOrPicture:
            return HasOleOrPictureFormat(shape) ? new CShape : nullptr;
        case ShapeKind::Control3D:
            return new CU3DShape;
        case ShapeKind::Plain:
            return new CShape;
        case ShapeKind::Probe:
            return force ? new CShape : ProbeShape(context, shape);
        case ShapeKind::None:
            break;
    }
    return nullptr;
}

}  // namespace

// Keeps the object in *shape as long as it stands for the same PowerPoint shape. Pointers are
// compared first, then COM identity, because different interface pointers can belong to one
// object. Otherwise the old object is deleted, so pointers to it held elsewhere go stale, and if
// CreateShape fails *shape stays null.
int CreateOrRefreshShape(DocumentContext* context, CShapeContainer* container, PowerPoint::Shape* pptShape,
                         CShape** shape, CShape* parent) {
    if (!shape) return kScbxErrorBadInput;
    if (*shape && (*shape)->m_pptShape &&
        ((*shape)->m_pptShape.GetInterfacePtr() == pptShape || CompareComIdentity((*shape)->m_pptShape, pptShape) == 0))
        return 0;
    delete *shape;
    *shape = nullptr;
    return CreateShape(context, container, pptShape, shape, parent, 0);
}

// Returns 0 and an object the caller owns, or an error code. The first reads turn failures into
// codes, but the typed placeholder reads can raise, so callers must expect a _com_error too.
int CreateShape(DocumentContext* context, CShapeContainer* container, PowerPoint::Shape* pptShape, CShape** out,
                CShape* parent, int force) {
    // Cleared first: a caller that deleted the object it held must never
    // find it again, whatever the answer.
    if (out) *out = nullptr;
    if (!out || !context || !pptShape) return kScbxErrorBadInput;

    Office::MsoTriState visible{};
    // Only a successful read of msoFalse skips the shape; a failed read goes on as if it were
    // visible.
    if (SUCCEEDED(pptShape->get_Visible(&visible)) && visible == Office::msoFalse) return kScbxErrorNoContent;
    Office::MsoShapeType typeValue{};
    if (FAILED(pptShape->get_Type(&typeValue))) return -21;
    const int32_t type = static_cast<int32_t>(typeValue);
    const int version = PptVersion(context);

    ShapeKind kind = ShapeKind::None;
    if (type == Office::msoPlaceholder) {
        PowerPoint::PlaceholderFormatPtr format = pptShape->GetPlaceholderFormat();
        const int32_t placeholder = static_cast<int32_t>(format->GetType());
        // Outside a slide, version 12 and later refuse every placeholder, while older or unknown
        // versions admit only slide number, header, footer and date. A null container skips this
        // check.
        if (container && container->kind != kContainerSlide) {
            if (version >= 12 || placeholder < PowerPoint::ppPlaceholderSlideNumber ||
                placeholder > PowerPoint::ppPlaceholderDate)
                return -21;
        }
        // Asked whatever the placeholder type, since a table can sit in a placeholder whose type
        // does not say so. On false, kind is still None and the type decides.
        if (!(version >= 12 && IsContainedPlaceholder(pptShape, format, kContainsTable, &kind))) {
            kind = placeholder == PowerPoint::ppPlaceholderObject ? KindOfObjectPlaceholder(pptShape, format, version)
                                                                  : KindOfPlaceholderType(placeholder);
        }
    } else if (type == Office::msoEmbeddedOLEObject || type == Office::msoLinkedOLEObject ||
               type == Office::msoOLEControlObject) {
        ConversionOptions* options = context->options;
        // OLE controls are never queued, and nothing is when options is null or the standard
        // refuses attachments; the shape object is made in either case.
        if (type != Office::msoOLEControlObject && options && StandardAllowsAttachments(options->pdfStandard)) {
            options->attachmentsAsAnnotations = 1;
            if (type == Office::msoEmbeddedOLEObject)
                AttachEmbeddedOleObject(context, pptShape, PageIndexOf(container));
            else
                AttachLinkedOleSource(context, pptShape, PageIndexOf(container));
        }
        kind = Is3DControlObject(pptShape) ? ShapeKind::Control3D : ShapeKind::Plain;
    } else {
        kind = KindOfShapeType(type);
    }

    // Owned until it is handed out: an error while attaching frees it.
    std::unique_ptr<CShape> made(MakeForKind(kind, context, container, pptShape, parent, force));
    if (!made) return -21;
    // Context and parent are set before Attach, so they are in place when it takes up the
    // PowerPoint shape.
    made->SetContext(container, context->owner, context->options);
    made->m_parent = parent;
    made->Attach(pptShape, context->owner, context->options);
    *out = made.release();
    return 0;
}

// True only when the contained type is among those in mask; otherwise *kind stays untouched, and a
// raised error counts as no. Contained type 13 gives Picture with mask 7, but false with mask 8.
bool IsContainedPlaceholder(PowerPoint::Shape* shape, PowerPoint::PlaceholderFormat* format, uint32_t mask,
                            ShapeKind* kind) {
    if (!shape || !format) return false;
    try {
        _variant_t v;
        if (FAILED(GetPropertyByName(format, u"ContainedType", &v)) || V_VT(&v) != VT_I4) return false;
        ShapeKind answer = ShapeKind::None;
        switch (V_I4(&v)) {
            case 1:
                if (mask & kContainsAutoShape) answer = ShapeKind::Probe;
                break;
            case 13:
                if (mask & kContainsPicture) answer = ShapeKind::Picture;
                break;
            case 19:
                if ((mask & kContainsTable) && shape->GetHasTable() == Office::msoTrue) answer = ShapeKind::Table;
                break;
            case 24:
                if (mask & kContainsSmartArt) answer = ShapeKind::Plain;
                break;
            default:
                break;
        }
        if (answer == ShapeKind::None) return false;
        if (kind) *kind = answer;
        return true;
    } catch (...) {
        return false;
    }
}

bool IsPictureOnlyShape(CShapeContainer*, PowerPoint::Shape* shape, CScribex* owner) {
    if (!shape || (owner && owner->pptMajorVersion == 10)) return false;
    try {
        PowerPoint::PictureFormatPtr picture = shape->GetPictureFormat();
        if (!picture) return false;
        float brightness = 0;
        if (FAILED(picture->get_Brightness(&brightness))) return false;
        // Picture settings answer on every shape of some object models; the
        // shape carries a picture only when its fill is one.
        PowerPoint::FillFormatPtr fill = shape->GetFill();
        return fill && fill->GetType() == Office::msoFillPicture;
    } catch (...) {
        return false;
    }
}

bool Is3DControlObject(PowerPoint::Shape* shape) {
    if (!shape) return false;
    try {
        PowerPoint::OLEFormatPtr ole = shape->GetOLEFormat();
        if (!ole) return false;
        std::u16string progId = static_cast<const char16_t*>(ole->GetProgID());
        // A substring search, so a ProgID with a version suffix still matches. A shape whose OLE
        // format cannot be read raises above, and the catch makes that false.
        return progId.find(u"L3DOFC.L3DOfcCtrl") != std::u16string::npos;
    } catch (...) {
        return false;
    }
}

// Answers null when a side is under 1, when no effect is found or when the shadow test below rules
// the image out. ProbeShape then falls back to a plain shape if line or fill is visible.
CImageShape* CreatePictureFillShape(DocumentContext*, PowerPoint::Shape* shape, PowerPoint::LineFormatPtr& line,
                                    PowerPoint::FillFormatPtr& fill, bool lineVisible, bool fillVisible) {
    if (!shape) return nullptr;
    float width = 0, height = 0;
    if (FAILED(shape->get_Width(&width)) || FAILED(shape->get_Height(&height)) || width < 1.0f || height < 1.0f)
        return nullptr;
    if (!ShapeHasTransparencyEffects(shape, line, fill, lineVisible, fillVisible)) return nullptr;
    PowerPoint::ShadowFormat* shadowRaw = nullptr;
    if (SUCCEEDED(shape->get_Shadow(&shadowRaw)) && shadowRaw) {
        // false makes the smart pointer take over the accessor's reference without adding another.
        PowerPoint::ShadowFormatPtr shadow(shadowRaw, false);
        if (IsShadowVisible(shadow)) {
            float ox = 0, oy = 0;
            shadow->get_OffsetX(&ox);
            shadow->get_OffsetY(&oy);
            // True as soon as one offset is close to zero: with offsets 3 and 0 and a "Size" of
            // 102 no image is made, with 3 and 3 the size is not looked at.
            if (!(std::fabs(ox) >= 0.0005f && std::fabs(oy) >= 0.0005f)) {
                // A shadow lying under the shape, scaled: its raster would
                // not match the printed shape.
                _variant_t size;
                if (SUCCEEDED(GetPropertyByName(shadow, u"Size", &size)) &&
                    SUCCEEDED(VariantChangeType(&size, &size, 0, VT_R4)) && V_R4(&size) != 100.0f)
                    return nullptr;
            }
        }
    }
    auto* image = new CImageShape(0);
    image->SetStructType("Shape");
    return image;
}
