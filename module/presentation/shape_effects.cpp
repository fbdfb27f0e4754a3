// Effect tests, effect-inclusive bounds and the saved shape format.
//
// The effects of PowerPoint 12 and later (soft edges, glows, reflections,
// shadow blur, gradient stops, the Office 2007 text font) are reached by
// name: a read that fails there means the effect is absent, never an error.
// The older properties are read through the typed interfaces, which raise.
#include "presentation/shape_effects.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "presentation/image_shape.h"
#include "presentation/shape.h"
#include "presentation/shape_processing.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The "no bounds" answer: GetShapeEffectBounds and GetRotatedBounds write it before or instead of
// a result. GetRotatedBounds also starts from it and recognises it by the left edge alone, so a
// rectangle whose left is kUnsetCoord is refused whatever its other edges hold.
constexpr SlideRect kUnsetRect{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};

// Turns a null interface pointer into a raised E_POINTER, so that a typed call through it ends as
// a _com_error and not as a null dereference. It adds no reference: the smart pointer behind the
// argument must outlive the result.
template <class T>
T* require(T* p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

// The object a by-name read answers; null when the read fails or gives no object.
IDispatchPtr ObjectByName(IDispatch* object, const char16_t* name) {
    // Null in gives null out, which lets callers chain reads: in TextHasEffects a missing
    // "TextFrame2" makes the "TextRange" read answer null too.
    if (!object) return nullptr;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value)) || value.vt != VT_DISPATCH || !value.pdispVal) return nullptr;
    // The smart pointer adds its own reference here, because the variant drops its one when it
    // goes out of scope.
    return IDispatchPtr(value.pdispVal);
}

// A by-name number read as the type asked (VT_R4 or VT_I4); false when the
// read fails or the value is no number.
bool NumberByName(IDispatch* object, const char16_t* name, VARTYPE type, _variant_t* out) {
    if (!object) return false;
    _variant_t value;
    if (FAILED(GetPropertyByName(object, name, &value))) return false;
    // The type is checked before the conversion because VariantChangeType accepts more: an empty
    // variant becomes 0 and the string "12" becomes 12. Here both must mean that there is no
    // number.
    switch (value.vt) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
            break;
        default:
            return false;
    }
    // A 64-bit value that does not fit VT_I4 fails here. VARIANT_TRUE converts to -1, so callers
    // that read flags must compare with zero and not with 1.
    if (FAILED(VariantChangeType(&value, &value, 0, type))) return false;
    *out = value;
    return true;
}

bool FloatByName(IDispatch* object, const char16_t* name, float* out) {
    _variant_t v;
    if (!NumberByName(object, name, VT_R4, &v)) return false;
    *out = v.fltVal;
    return true;
}

bool LongByName(IDispatch* object, const char16_t* name, long* out) {
    _variant_t v;
    if (!NumberByName(object, name, VT_I4, &v)) return false;
    *out = v.lVal;
    return true;
}

// The effect format under name ("SoftEdge", "Glow", ...) and its number.
bool EffectFloat(IDispatch* object, const char16_t* effect, const char16_t* name, float* out) {
    IDispatchPtr format = ObjectByName(object, effect);
    return format && FloatByName(format, name, out);
}

bool EffectLong(IDispatch* object, const char16_t* effect, const char16_t* name, long* out) {
    IDispatchPtr format = ObjectByName(object, effect);
    return format && LongByName(format, name, out);
}

bool IsVisibleByName(IDispatch* format) {
    long visible = 0;
    return format && LongByName(format, u"Visible", &visible) && visible != 0;
}

// Reads a colour's RGB without raising; false when any step fails.
template <class Get>
bool ReadRgb(Get get, long* out) {
    PowerPoint::ColorFormatPtr color;
    PowerPoint::ColorFormat* raw = nullptr;
    // The get_ accessors return an HRESULT where the Get wrappers raise, so a colour that cannot
    // be read costs only its own mask bit in the save.
    if (FAILED(get(&raw)) || !raw) return false;
    // Attach takes over the reference the accessor handed out; assigning the raw pointer would add
    // a second one and leak the object.
    color.Attach(raw);
    long rgb = 0;
    if (FAILED(color->get_RGB(&rgb))) return false;
    *out = rgb;
    return true;
}

// A value of the line read without raising into an int32 field; the
// field keeps its preset when the read fails.
template <class Raw, class Get>
void ReadInto(Get get, int32_t* field) {
    Raw value{};
    if (SUCCEEDED(get(&value))) *field = static_cast<int32_t>(value);
}

}  // namespace

// flags is both request and answer: on entry the parts to take away, on return the parts recorded
// for giving back. With 0x7 on entry, an unrotated shape with a visible opaque line and no visible
// shadow comes back as 0x2, and RestoreShapeFormat then touches the line only. The same struct
// must go to both calls.
void SaveAndClearShapeFormat(SavedShapeFormat* saved, PowerPoint::ShapePtr& shape) {
    // The caller's reference is this function's, whatever happens.
    struct Release {
        PowerPoint::ShapePtr& shape;
        ~Release() { shape = nullptr; }
    } release{shape};
    if (!saved) return;
    // Copied before the clearing, so that if a read raises half-way, flags names just the parts
    // recorded so far.
    const uint32_t wanted = saved->flags;
    saved->flags = 0;
    saved->lineReadMask = 0;
    PowerPoint::Shape* s = require(shape.GetInterfacePtr());

    if (wanted & kSaveRotation) {
        const float rotation = s->GetRotation();
        if (rotation != 0) {
            saved->rotation = rotation;
            // The angle and its bit are stored before the shape changes, so an error from
            // PutRotation still leaves a record to restore from. The line part keeps the same
            // order.
            saved->flags |= kSaveRotation;
            s->PutRotation(0);
        }
    }

    if (wanted & kSaveLine) {
        PowerPoint::LineFormatPtr line = s->GetLine();
        PowerPoint::LineFormat* l = require(line.GetInterfacePtr());
        const long visible = l->GetVisible();
        // A transparent line is left alone: hiding it and giving it back
        // would lose nothing, but its look on the raster is part of the effect.
        if (visible != 0 && l->GetTransparency() == 0.0f) {
            long rgb = 0;
            if (ReadRgb([&](PowerPoint::ColorFormat** c) { return l->get_BackColor(c); }, &rgb)) {
                saved->lineBackColor = rgb;
                saved->lineReadMask |= kSavedLineBackColor;
            }
            if (ReadRgb([&](PowerPoint::ColorFormat** c) { return l->get_ForeColor(c); }, &rgb)) {
                saved->lineForeColor = rgb;
                saved->lineReadMask |= kSavedLineForeColor;
            }
            float weight = 0;
            if (SUCCEEDED(l->get_Weight(&weight))) {
                saved->lineWeight = weight;
                saved->lineReadMask |= kSavedLineWeight;
            }
            ReadInto<Office::MsoLineStyle>([&](auto* v) { return l->get_Style(v); }, &saved->lineStyle);
            ReadInto<Office::MsoLineDashStyle>([&](auto* v) { return l->get_DashStyle(v); }, &saved->lineDashStyle);
            ReadInto<Office::MsoArrowheadLength>([&](auto* v) { return l->get_BeginArrowheadLength(v); },
                                                 &saved->beginArrowheadLength);
            ReadInto<Office::MsoArrowheadStyle>([&](auto* v) { return l->get_BeginArrowheadStyle(v); },
                                                &saved->beginArrowheadStyle);
            ReadInto<Office::MsoArrowheadWidth>([&](auto* v) { return l->get_BeginArrowheadWidth(v); },
                                                &saved->beginArrowheadWidth);
            ReadInto<Office::MsoArrowheadLength>([&](auto* v) { return l->get_EndArrowheadLength(v); },
                                                 &saved->endArrowheadLength);
            ReadInto<Office::MsoArrowheadStyle>([&](auto* v) { return l->get_EndArrowheadStyle(v); },
                                                &saved->endArrowheadStyle);
            ReadInto<Office::MsoArrowheadWidth>([&](auto* v) { return l->get_EndArrowheadWidth(v); },
                                                &saved->endArrowheadWidth);
            ReadInto<Office::MsoPatternType>([&](auto* v) { return l->get_Pattern(v); }, &saved->linePattern);
            long insetPen = 0;
            // The mask bit is needed because the field's preset 0 looks the same as a pen setting
            // that was read as off.
            if (LongByName(l, u"InsetPen", &insetPen)) {
                saved->insetPen = static_cast<int16_t>(insetPen);
                saved->lineReadMask |= kSavedInsetPen;
            }
            saved->lineVisible = static_cast<int32_t>(visible);
            saved->flags |= kSaveLine;
            // Hiding comes after all the reads, so they see the line as it was while visible.
            l->PutVisible(Office::msoFalse);
        }
    }

    if (wanted & kSaveShadow) {
        PowerPoint::ShadowFormatPtr shadow = s->GetShadow();
        if (require(shadow.GetInterfacePtr())->GetVisible() != 0) {
            shadow->PutVisible(Office::msoFalse);
            saved->flags |= kSaveShadow;
        }
    }
}

// Gives back the parts named in flags and clears each bit once its part was tried, even if it
// failed. A second call with the same struct therefore changes nothing on the shape.
void RestoreShapeFormat(SavedShapeFormat* saved, PowerPoint::ShapePtr& shape) {
    struct Release {
        PowerPoint::ShapePtr& shape;
        ~Release() { shape = nullptr; }
    } release{shape};
    if (!saved || !saved->flags) return;
    PowerPoint::Shape* s = require(shape.GetInterfacePtr());
    // Each part is given back on its own: a failure in one must not keep
    // the others from their shape. The first failure is raised at the end.
    HRESULT firstError = S_OK;
    // Runs one part if its bit is set and keeps the first error only: if rotation and shadow both
    // fail, the rotation's error is raised, but after the line and the shadow were tried.
    auto attempt = [&](uint32_t bit, auto&& body) {
        if (!(saved->flags & bit)) return;
        try {
            body();
        } catch (const _com_error& e) {
            if (SUCCEEDED(firstError)) firstError = e.Error();
        }
        saved->flags &= ~bit;
    };

    attempt(kSaveRotation, [&] { s->PutRotation(saved->rotation); });
    attempt(kSaveLine, [&] {
        PowerPoint::LineFormatPtr line = s->GetLine();
        PowerPoint::LineFormat* l = require(line.GetInterfacePtr());
        l->PutVisible(static_cast<Office::MsoTriState>(saved->lineVisible));
        if (saved->lineReadMask & kSavedLineBackColor) l->GetBackColor()->PutRGB(saved->lineBackColor);
        if (saved->lineReadMask & kSavedLineForeColor) l->GetForeColor()->PutRGB(saved->lineForeColor);
        if (saved->lineReadMask & kSavedLineWeight) l->PutWeight(saved->lineWeight);
        auto put = [](int32_t value, auto&& setter) {
            // -2 is the preset of these fields, so a failed read and a property that itself
            // answered -2 are both skipped, and the shape keeps what it has.
            if (value != -2) setter(value);
        };
        put(saved->lineStyle, [&](int32_t v) { l->PutStyle(static_cast<Office::MsoLineStyle>(v)); });
        put(saved->lineDashStyle, [&](int32_t v) { l->PutDashStyle(static_cast<Office::MsoLineDashStyle>(v)); });
        put(saved->beginArrowheadLength,
            [&](int32_t v) { l->PutBeginArrowheadLength(static_cast<Office::MsoArrowheadLength>(v)); });
        put(saved->beginArrowheadStyle,
            [&](int32_t v) { l->PutBeginArrowheadStyle(static_cast<Office::MsoArrowheadStyle>(v)); });
        put(saved->beginArrowheadWidth,
            [&](int32_t v) { l->PutBeginArrowheadWidth(static_cast<Office::MsoArrowheadWidth>(v)); });
        put(saved->endArrowheadLength,
            [&](int32_t v) { l->PutEndArrowheadLength(static_cast<Office::MsoArrowheadLength>(v)); });
        put(saved->endArrowheadStyle,
            [&](int32_t v) { l->PutEndArrowheadStyle(static_cast<Office::MsoArrowheadStyle>(v)); });
        put(saved->endArrowheadWidth,
            [&](int32_t v) { l->PutEndArrowheadWidth(static_cast<Office::MsoArrowheadWidth>(v)); });
        put(saved->linePattern, [&](int32_t v) { l->PutPattern(static_cast<Office::MsoPatternType>(v)); });
        if (saved->lineReadMask & kSavedInsetPen) {
            _variant_t insetPen(saved->insetPen != 0);
            PutPropertyByName(l, u"InsetPen", &insetPen);
        }
    });
    attempt(kSaveShadow, [&] {
        PowerPoint::ShadowFormatPtr shadow = s->GetShadow();
        require(shadow.GetInterfacePtr())->PutVisible(Office::msoTrue);
    });
    if (FAILED(firstError)) _com_issue_error(firstError);
}

// The bounds come from a temporary shape object, a CImageShape for pictures and a CShape
// otherwise, which is attached to the PowerPoint shape, asked once and deleted on leaving the try
// block. out may be null when only the return code matters. A null shape or a COM error gives
// kScbxErrorGeneric and the unset rectangle.
int GetShapeEffectBounds(PowerPoint::Shape* shape, int32_t shapeType, SlideRect* out, CScribex* owner,
                         ConversionOptions* options, int reflectionArea) {
    SlideRect ignored;
    SlideRect* result = out ? out : &ignored;
    *result = kUnsetRect;
    if (!shape) return kScbxErrorGeneric;
    try {
        std::unique_ptr<CShape> probe(IsPictureShape(shape, shapeType) ? new CImageShape(1) : new CShape());
        // A caller without a conversion of its own keeps the running one.
        if (!owner) owner = gScribex;
        if (!options) options = gScribexOptions;
        probe->SetContext(nullptr, owner, options);
        probe->Attach(shape, owner, options);
        return probe->GetEffectBounds(result, 1, reflectionArea);
    } catch (const _com_error&) {
        *result = kUnsetRect;
        return kScbxErrorGeneric;
    }
}

// Gives the upright box around the four turned corners; angle is in degrees. rect wins over shape,
// whose own rectangle is read only when rect is null. Example: 0, 0, 100, 50 turned by 90 without
// a centre turns about (50, 25); the corner offsets of 50 and 25 either way become 25 and 50, so
// the result is 25, -25, 75, 75.
int GetRotatedBounds(PowerPoint::Shape* shape, double angle, const SlideRect* rect, const SlidePoint* centre,
                     SlideRect* out) {
    if (!out) return kScbxErrorGeneric;
    SlideRect r = kUnsetRect;
    if (rect) {
        r = *rect;
    } else if (shape) {
        GetShapeRect(&r, shape);
    }
    if (r.left == kUnsetCoord) {
        *out = kUnsetRect;
        return kScbxErrorGeneric;
    }
    const double cx = centre ? centre->x : (static_cast<double>(r.left) + r.right) / 2;
    const double cy = centre ? centre->y : (static_cast<double>(r.top) + r.bottom) / 2;
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const double x : {static_cast<double>(r.left), static_cast<double>(r.right)}) {
        for (const double y : {static_cast<double>(r.top), static_cast<double>(r.bottom)}) {
            const double dx = x - cx;
            const double dy = y - cy;
            // With these signs a point 10 to the right of the centre moves by 90 degrees to 10
            // less in y. The direction shows in the result once centre is not the middle of the
            // rectangle.
            const double rx = dx * c + dy * s;
            const double ry = dy * c - dx * s;
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    }
    *out = SlideRect{static_cast<float>(minX + cx), static_cast<float>(minY + cy), static_cast<float>(maxX + cx),
                     static_cast<float>(maxY + cy)};
    return 0;
}

// Uses the raw accessor, so that a null or failing object reads as invisible and nothing is
// raised; IsLineVisible and IsShadowVisible work alike. The test is against zero because msoTrue
// is -1.
bool IsFillVisible(PowerPoint::FillFormat* fill) {
    Office::MsoTriState visible = Office::msoFalse;
    return fill && SUCCEEDED(fill->get_Visible(&visible)) && visible != 0;
}

bool IsLineVisible(PowerPoint::LineFormat* line) {
    Office::MsoTriState visible = Office::msoFalse;
    return line && SUCCEEDED(line->get_Visible(&visible)) && visible != 0;
}

bool IsShadowVisible(PowerPoint::ShadowFormat* shadow) {
    Office::MsoTriState visible = Office::msoFalse;
    return shadow && SUCCEEDED(shadow->get_Visible(&visible)) && visible != 0;
}

// A gradient counts as transparent as soon as one stop is. Stops that cannot be read are skipped,
// and without the collection or its count the answer is false. The type and the transparency of
// other fills are typed reads and may raise.
bool FillHasTransparency(PowerPoint::FillFormat* fill) {
    if (!fill) return false;
    // A gradient's own Transparency reads its first stop only; its stops decide.
    if (fill->GetType() != Office::msoFillGradient) return fill->GetTransparency() != 0.0f;
    IDispatchPtr stops = ObjectByName(fill, u"GradientStops");
    long count = 0;
    if (!stops || !LongByName(stops, u"Count", &count)) return false;
    for (long i = 1; i <= count; ++i) {
        _variant_t item;
        if (FAILED(GetPropertyByName(stops, u"Item", &item, {_variant_t(i)})) || item.vt != VT_DISPATCH) continue;
        float transparency = 0;
        if (FloatByName(item.pdispVal, u"Transparency", &transparency) && transparency != 0.0f) return true;
    }
    return false;
}

// The other piece's name of FillHasTransparency.

bool DuplicateIsPicture(PowerPoint::Shape* shape) {
    // The copy is a real shape in the presentation while this function runs, so both ways out
    // below have to delete it.
    PowerPoint::ShapePtr duplicate = require(shape)->Duplicate()->Item(_variant_t(1L));
    Office::MsoShapeType type = Office::msoShapeTypeMixed;
    try {
        type = duplicate->GetType();
    } catch (...) {
        // raw_Delete returns its error and does not raise it; a raised one would replace the error
        // that is being passed on.
        duplicate->raw_Delete();
        throw;
    }
    duplicate->Delete();
    return type == Office::msoPicture;
}

// shapeType alone decides for everything but placeholders, so shape is needed only for those. A
// bitmap placeholder is a picture by its type; only an object placeholder is looked into.
bool IsPictureShape(PowerPoint::Shape* shape, int32_t shapeType) {
    switch (shapeType) {
        case Office::msoLinkedPicture:
        case Office::msoPicture:
            return true;
        case Office::msoPlaceholder:
            break;
        default:
            return false;
    }
    const PowerPoint::PlaceholderFormatPtr placeholder = require(shape)->GetPlaceholderFormat();
    const PowerPoint::PpPlaceholderType type = placeholder->GetType();
    if (type == PowerPoint::ppPlaceholderBitmap) return true;
    if (type != PowerPoint::ppPlaceholderObject) return false;
    // What an object placeholder holds is a property of its placeholder
    // format (PowerPoint 2010 and later; older versions answer by duplicating).
    long contained = 0;
    // A contained picture saves the duplicate; a failed read or another contained type still goes
    // on to DuplicateIsPicture.
    if (LongByName(placeholder, u"ContainedType", &contained) && contained == Office::msoPicture) return true;
    return DuplicateIsPicture(shape);
}

// line and fill may be null: the function then fetches its own and replaces the matching visible
// flag, so a caller's flag counts only together with its pointer. A false flag leaves out that
// part's transparency, while shadow, soft edge, reflection and glow are tested regardless of both
// flags.
bool ShapeHasTransparencyEffects(PowerPoint::Shape* shape, PowerPoint::LineFormat* line, PowerPoint::FillFormat* fill,
                                 bool lineVisible, bool fillVisible) {
    require(shape);
    // Holds the reference behind the raw line pointer until the function returns; ownFill does the
    // same for fill.
    PowerPoint::LineFormatPtr ownLine;
    if (!line) {
        ownLine = shape->GetLine();
        line = ownLine;
        lineVisible = IsLineVisible(line);
    }
    PowerPoint::FillFormatPtr ownFill;
    if (!fill) {
        ownFill = shape->GetFill();
        fill = ownFill;
        fillVisible = IsFillVisible(fill);
    }
    PowerPoint::ShadowFormatPtr shadow = shape->GetShadow();
    if (require(shadow.GetInterfacePtr())->GetVisible() != 0) {
        float blur = 0;
        if (FloatByName(shadow, u"Blur", &blur) && blur != 0.0f) return true;
        if (shadow->GetTransparency() != 0.0f) return true;
    }
    if (fillVisible && FillHasTransparency(fill)) return true;
    float transparency = 0;
    if (lineVisible && FloatByName(line, u"Transparency", &transparency) && transparency != 0.0f) return true;
    long type = 0;
    if (EffectLong(shape, u"SoftEdge", u"Type", &type) && type != 0) return true;
    // -2 is Office's mixed value and names no particular reflection, so it does not count.
    if (EffectLong(shape, u"Reflection", u"Type", &type) && type != 0 && type != -2) return true;
    float radius = 0;
    return EffectFloat(shape, u"Glow", u"Radius", &radius) && radius > 0.0f;
}

// Walks the text one character at a time and stops at the first whose font has an effect, so
// reflection speaks for that character only. A shape without "TextFrame2" or without text gives
// false and 0. The cost grows with the length, as each character takes several by-name calls.
bool TextHasEffects(PowerPoint::Shape* shape, int* reflection) {
    if (reflection) *reflection = 0;
    IDispatchPtr frame = ObjectByName(shape, u"TextFrame2");
    IDispatchPtr range = ObjectByName(frame, u"TextRange");
    long length = 0;
    if (!range || !LongByName(range, u"Length", &length)) return false;
    for (long i = 1; i <= length; ++i) {
        _variant_t character;
        if (FAILED(InvokeMethodByName(range, u"Characters", &character, {_variant_t(i), _variant_t(1L)})) ||
            character.vt != VT_DISPATCH)
            continue;
        IDispatchPtr font = ObjectByName(character.pdispVal, u"Font");
        if (font && FontHasEffects(font, reflection)) return true;
    }
    return false;
}

// The tests run in turn until one hits. The reflection comes last and is still read after a hit if
// the caller passed a pointer: a font with both glow and reflection then gives true and 1.
bool FontHasEffects(IDispatch* font, int* reflection) {
    if (reflection) *reflection = 0;
    if (!font) return false;
    bool hit = false;
    float value = 0;
    long number = 0;

    IDispatchPtr shadow = ObjectByName(font, u"Shadow");
    if (IsVisibleByName(shadow)) {
        hit = (FloatByName(shadow, u"Transparency", &value) && value != 0.0f) ||
              (FloatByName(shadow, u"Blur", &value) && value != 0.0f);
    }
    if (!hit) {
        IDispatchPtr fill = ObjectByName(font, u"Fill");
        if (IsVisibleByName(fill)) {
            // A gradient text fill counts even when its stops are opaque, unlike a shape's fill in
            // FillHasTransparency.
            hit = (LongByName(fill, u"Type", &number) && number == Office::msoFillGradient) ||
                  (FloatByName(fill, u"Transparency", &value) && value != 0.0f);
        }
    }
    if (!hit) {
        IDispatchPtr line = ObjectByName(font, u"Line");
        hit = IsVisibleByName(line) && FloatByName(line, u"Transparency", &value) && value != 0.0f;
    }
    if (!hit) {
        // A font gives its soft edge as a plain number, whereas a shape is asked for a "SoftEdge"
        // object and its "Type".
        if (LongByName(font, u"SoftEdgeFormat", &number) && number != 0)
            hit = true;
        else
            hit = EffectFloat(font, u"Glow", u"Radius", &value) && value > 0.0f;
    }
    if (hit && !reflection) return true;
    if (EffectLong(font, u"Reflection", u"Type", &number) && number != 0) {
        if (reflection) *reflection = 1;
        hit = true;
    }
    return hit;
}
