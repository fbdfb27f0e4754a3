// 3D view dictionaries (ISO 32000 13.6.4) from the 3D control's view
// objects: camera, projection (13.6.4, table 303), background, lighting,
// render mode, node settings (13.6.5) and cross sections (13.6.4.2).
//
//   view << /Type /3DView /XN (..) /IN (..) /LS << /Type /3DLightingScheme /Subtype /CAD >>
//           /C2W [12 reals] /MS /M /CO r /BG << /Type /3DBG /C [r g b] >>
//           /NA [node ...] /NR true /P projection /SA [section ...]
//           /RM << /Type /3DRenderMode /Subtype /Wireframe >> >>
//   projection << /Subtype /P /CS /XNF /F far /N near /FOV degrees /PS /W >>
//   node << /Type /3DNode /N (..) /RM << .. >> /O opacity /V visible /M [12 reals] >>
//   section << /PC [/DeviceRGB r g b] /IC [..] /PO o /IV b /C [x y z] /O [a null c] >>
#include <windows.h>

#include <comdef.h>

#include <string>

#include "media/u3d_annot_data.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "support/dispatch_by_id.h"

namespace {

// Turns a failed HRESULT into a _com_error, so one failing getter abandons the whole dictionary
// being built. Success codes other than S_OK pass.
void Check(HRESULT hr, const IID& iid) {
    if (FAILED(hr)) _com_issue_errorex(hr, nullptr, iid);
}

// The control's text in the system's 8-bit code page.
std::string Narrow(BSTR text) {
    // SysStringLen gives 0 for a null BSTR, so null and empty text both come back as an empty
    // string, which the builders take as "leave the key out".
    const UINT length = SysStringLen(text);
    if (!length) return {};
    // The first call only measures. Since the length is passed explicitly, no terminator is
    // counted or written, and the second call fills exactly n bytes.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

// Runs one BSTR getter, raises if it fails and returns the text narrowed. The getter is passed as
// a lambda so that views, nodes and sections share the same ownership handling.
template <class Getter>
std::string ReadText(Getter get, const IID& iid) {
    BSTR raw = nullptr;
    Check(get(&raw), iid);
    // false attaches the BSTR without copying it: the getter's string now belongs to text and is
    // freed on every way out, including when Narrow throws.
    _bstr_t text(raw, false);
    return Narrow(text.GetBSTR());
}

CosObj String(CosDoc doc, const std::string& bytes) {
    return CosNewString(doc, false, bytes.data(), int64_t(bytes.size()));
}
CosObj Name(CosDoc doc, const char* name) { return CosNewName(doc, false, A(name)); }
// Single keeps a float, which also holds values beyond the 16.16 range, such as a far camera
// position; Fixed16 is limited to that range, in steps of 1/65536.
CosObj Single(CosDoc doc, double v) { return CosNewFloat(doc, false, float(v)); }
CosObj Fixed16(CosDoc doc, double v) { return CosNewFixed(doc, false, DoubleToFixed(v)); }

// The subtype is written as a name exactly as the control spelt it, so its text must already be
// the PDF name, for example CAD or Wireframe.
CosObj TypedDict(CosDoc doc, const char* type, const std::string& subtype) {
    CosObj d = CosNewDict(doc, false, 2);
    CosDictPut(d, A("Type"), Name(doc, type));
    CosDictPut(d, A("Subtype"), Name(doc, subtype.c_str()));
    return d;
}

// values must point to twelve doubles. They are written in the order the control gave them,
// without transposing.
CosObj Matrix12(CosDoc doc, const double* values) {
    CosObj array = CosNewArray(doc, false, 12);
    for (int32_t i = 0; i < 12; ++i) CosArrayPut(array, i, Single(doc, values[i]));
    return array;
}

// The space name takes slot 0 and the components move up by one: DeviceRGB with 1, 0, 0 becomes
// [/DeviceRGB 1 0 0].
CosObj ColourArray(CosDoc doc, const std::string& space, const double* rgb) {
    CosObj array = CosNewArray(doc, false, 4);
    CosArrayPut(array, 0, Name(doc, space.c_str()));
    for (int32_t i = 0; i < 3; ++i) CosArrayPut(array, i + 1, Fixed16(doc, rgb[i]));
    return array;
}

// Gets the typed interface or raises E_POINTER, so callers can use the result without a null test.
// A null object and one lacking the interface end the same way.
template <class Ptr>
Ptr Query(IDispatch* object) {
    Ptr typed;
    if (!object || FAILED(object->QueryInterface(Ptr::GetIID(), reinterpret_cast<void**>(&typed))) || !typed)
        _com_issue_error(E_POINTER);
    return typed;
}

// Dictionaries of the objects at 0 .. count - 1 that exist and give one,
// without gaps; null when none did.
template <class Fetch, class Build>
CosObj CollectArray(CosDoc doc, LONG first, LONG count, Fetch fetch, Build build) {
    // Indexes run from first to count - 1. With first 1 and count 1, when there is nothing but the
    // default view, no array is made.
    if (count <= first) return CosNewNull();
    CosObj array = CosNewArray(doc, false, count);
    // Counts the slots filled, apart from the index i: if objects 0 and 2 exist and 1 does not,
    // they land in slots 0 and 1.
    int32_t next = 0;
    for (LONG i = first; i < count; ++i) {
        IDispatchPtr object = fetch(i);
        if (!object) continue;
        CosObj built = build(object);
        // A builder answers null to drop its object, as BuildCrossSection does for a section
        // without a plane colour space.
        if (CosObjGetType(built) == kCosNull) continue;
        CosArrayPut(array, next++, built);
    }
    return next ? array : CosNewNull();
}

}  // namespace

// If BuildView throws, the assignment never happens and defaultView keeps its earlier value.
void U3DAnnotData::ReadDefaultView(IDispatch* view) { defaultView = BuildView(view, document); }

// Builds one view dictionary as a direct object. Optional texts, nodes and sections are left out
// when empty, while camera, orbit, background and projection are always written. Any getter that
// fails raises _com_error, so a half-filled view is never returned.
CosObj U3DAnnotData::BuildView(IDispatch* object, CosDoc doc) {
    I3DViewObjectPtr view = Query<I3DViewObjectPtr>(object);
    const IID& iid = uuid_of<I3DViewObject>();
    CosObj dict = CosNewDict(doc, false, 10);
    CosDictPut(dict, A("Type"), Name(doc, "3DView"));
    const std::string external = ReadText([&](BSTR* b) { return view->get_ExternalName(b); }, iid);
    if (!external.empty()) CosDictPut(dict, A("XN"), String(doc, external));
    const std::string internal = ReadText([&](BSTR* b) { return view->get_InternalName(b); }, iid);
    if (!internal.empty()) CosDictPut(dict, A("IN"), String(doc, internal));
    const std::string lighting = ReadText([&](BSTR* b) { return view->get_LightingScheme(b); }, iid);
    if (!lighting.empty()) CosDictPut(dict, A("LS"), TypedDict(doc, "3DLightingScheme", lighting));

    double c2w[12] = {};
    Check(view->GetCameraToWorld(c2w), iid);
    CosDictPut(dict, A("C2W"), Matrix12(doc, c2w));
    // MS /M tells the reader to take the camera from the C2W matrix just written; the two entries
    // belong together.
    CosDictPut(dict, A("MS"), Name(doc, "M"));
    double orbit = 0;
    Check(view->get_CenterOfOrbit(&orbit), iid);
    CosDictPut(dict, A("CO"), Single(doc, orbit));

    double rgb[3] = {};
    Check(view->GetBackgroundColor(&rgb[0], &rgb[1], &rgb[2]), iid);
    CosObj background = CosNewDict(doc, false, 2);
    CosDictPut(background, A("Type"), Name(doc, "3DBG"));
    // Three bare numbers suffice here because the background's colour space defaults to DeviceRGB;
    // the PC and IC arrays of a cross section name theirs in the first slot.
    CosObj colour = CosNewArray(doc, false, 3);
    for (int32_t i = 0; i < 3; ++i) CosArrayPut(colour, i, Fixed16(doc, rgb[i]));
    CosDictPut(background, A("C"), colour);
    CosDictPut(dict, A("BG"), background);

    // NR goes with NA only: it asks for the nodes to be put back to their original state before
    // the settings in NA are applied, so nothing carries over from the view shown before.
    CosObj nodes = BuildNodeArray(view, doc);
    if (CosObjGetType(nodes) != kCosNull) {
        CosDictPut(dict, A("NA"), nodes);
        CosDictPut(dict, A("NR"), CosNewBoolean(doc, false, true));
    }
    CosDictPut(dict, A("P"), BuildProjection(view, doc));
    CosObj sections = BuildCrossSectionArray(view, doc);
    if (CosObjGetType(sections) != kCosNull) CosDictPut(dict, A("SA"), sections);

    const std::string mode = ReadText([&](BSTR* b) { return view->get_RenderMode(b); }, iid);
    // Both an empty mode and "Default" leave RM out, which leaves the choice to the reader's
    // default.
    if (!mode.empty() && mode != "Default") CosDictPut(dict, A("RM"), TypedDict(doc, "3DRenderMode", mode));
    return dict;
}

// Works through dispatch identifiers, unlike the typed calls used for nodes and sections. A count
// of 3 gives an array of at most two views, those at 1 and 2.
CosObj U3DAnnotData::BuildViewsArray(I3DControl* control, CosDoc doc) {
    const LONG count = VariantToInt32(InvokeByIdOrThrow(control, l3d::kDispViewCount, DISPATCH_PROPERTYGET, {}));
    // View 0 is the default view, written as /3DV.
    return CollectArray(
        doc, 1, count,
        [&](LONG i) {
            // The variant releases its pointer at the end of the lambda, so the IDispatchPtr made
            // from it takes a reference of its own. A result of another type becomes a null
            // pointer, which CollectArray skips.
            _variant_t view = InvokeByIdOrThrow(control, l3d::kDispView, DISPATCH_METHOD, {_variant_t(long(i))});
            return view.vt == VT_DISPATCH ? IDispatchPtr(view.pdispVal) : IDispatchPtr();
        },
        [&](IDispatch* view) { return BuildView(view, doc); });
}

// Null when the view has no nodes, which makes BuildView leave out both NA and NR.
CosObj U3DAnnotData::BuildNodeArray(I3DViewObject* view, CosDoc doc) {
    LONG count = 0;
    Check(view->get_NodeCount(&count), uuid_of<I3DViewObject>());
    return CollectArray(
        doc, 0, count,
        [&](LONG i) {
            IDispatch* node = nullptr;
            Check(view->GetNode(i, &node), uuid_of<I3DViewObject>());
            // The out parameter already carries a reference; false attaches it without adding
            // another, which would leak the node.
            return IDispatchPtr(node, false);
        },
        [&](IDispatch* node) { return BuildNode(node, doc); });
}

// Follows the same pattern as BuildNodeArray, but here a built section may itself be null and drop
// out, so the array can be shorter than the control's count.
CosObj U3DAnnotData::BuildCrossSectionArray(I3DViewObject* view, CosDoc doc) {
    LONG count = 0;
    Check(view->get_CrossSectionCount(&count), uuid_of<I3DViewObject>());
    return CollectArray(
        doc, 0, count,
        [&](LONG i) {
            IDispatch* section = nullptr;
            Check(view->GetCrossSection(i, &section), uuid_of<I3DViewObject>());
            return IDispatchPtr(section, false);
        },
        [&](IDispatch* section) { return BuildCrossSection(section, doc); });
}

// Writes opacity, visibility and matrix for every node, even at their ordinary values; only the
// name and the render mode are optional.
CosObj U3DAnnotData::BuildNode(IDispatch* object, CosDoc doc) {
    I3DNodeObjectPtr node = Query<I3DNodeObjectPtr>(object);
    const IID& iid = uuid_of<I3DNodeObject>();
    CosObj dict = CosNewDict(doc, false, 4);
    CosDictPut(dict, A("Type"), Name(doc, "3DNode"));
    const std::string name = ReadText([&](BSTR* b) { return node->get_Name(b); }, iid);
    if (!name.empty()) CosDictPut(dict, A("N"), String(doc, name));
    CosObj mode = BuildNodeRenderMode(node, doc);
    if (CosObjGetType(mode) != kCosNull) CosDictPut(dict, A("RM"), mode);
    double opacity = 0;
    Check(node->get_Opacity(&opacity), iid);
    CosDictPut(dict, A("O"), CosNewDouble(doc, false, opacity));
    VARIANT_BOOL visible = VARIANT_FALSE;
    Check(node->get_Visible(&visible), iid);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE and any other value counts
    // as visible.
    CosDictPut(dict, A("V"), CosNewBoolean(doc, false, visible != VARIANT_FALSE));
    double matrix[12] = {};
    Check(node->GetMatrix(matrix), iid);
    CosDictPut(dict, A("M"), Matrix12(doc, matrix));
    return dict;
}

CosObj U3DAnnotData::BuildNodeRenderMode(I3DNodeObject* node, CosDoc doc) {
    const std::string mode = ReadText([&](BSTR* b) { return node->get_RenderMode(b); }, uuid_of<I3DNodeObject>());
    // Only an empty mode gives null; any other text becomes the Subtype.
    if (mode.empty()) return CosNewNull();
    return TypedDict(doc, "3DRenderMode", mode);
}

// Type 0 is perspective (P) and type 1 orthographic (O). The type decides which scale entries
// follow: FOV and PS for perspective, OS and OB for orthographic. For another type neither a
// Subtype nor a scale is written.
CosObj U3DAnnotData::BuildProjection(I3DViewObject* view, CosDoc doc) {
    const IID& iid = uuid_of<I3DViewObject>();
    CosObj dict = CosNewDict(doc, false, 6);
    LONG type = 0;
    Check(view->get_ProjectionType(&type), iid);
    VARIANT_BOOL explicitClipping = VARIANT_FALSE;
    Check(view->get_ExplicitClipping(&explicitClipping), iid);
    double nearDistance = 0, farDistance = 0;
    // The distances are asked for only when clipping is explicit; otherwise CS, F and N are all
    // left out.
    if (explicitClipping) {
        Check(view->get_NearClipping(&nearDistance), iid);
        Check(view->get_FarClipping(&farDistance), iid);
    }
    LONG binding = 0;
    Check(view->get_ScaleBinding(&binding), iid);

    if (type == 0) CosDictPut(dict, A("Subtype"), Name(doc, "P"));
    if (type == 1) CosDictPut(dict, A("Subtype"), Name(doc, "O"));
    if (explicitClipping) {
        CosDictPut(dict, A("CS"), Name(doc, "XNF"));
        CosDictPut(dict, A("F"), Single(doc, farDistance));
        CosDictPut(dict, A("N"), Single(doc, nearDistance));
    }
    // Indexed by the control's scale binding, so the order is fixed: 0 Min, 1 Max, 2 W, 3 H. The
    // range tests below keep other values out of the table.
    static const char* const kBindings[] = {"Min", "Max", "W", "H"};
    if (type == 0) {
        double radians = 0;
        // The control answers in radians and FOV is in degrees: 1.5708 comes out as about 90.0003.
        Check(view->get_FieldOfView(&radians), iid);
        // The degrees have always been had with this value of pi.
        CosDictPut(dict, A("FOV"), Single(doc, radians * 180.0 / 3.14159));
        if (binding >= 0 && binding <= 3) {
            CosDictPut(dict, A("PS"), Name(doc, kBindings[binding]));
        } else if (binding == 4) {
            // Binding 4 means that PS holds a number instead of a name. Orthographic views have no
            // such case: there the scale is always in OS, and binding 4 writes no OB.
            double scale = 0;
            Check(view->get_PerspectiveScale(&scale), iid);
            CosDictPut(dict, A("PS"), Single(doc, scale));
        }
    } else if (type == 1) {
        double scale = 0;
        Check(view->get_OrthographicScale(&scale), iid);
        CosDictPut(dict, A("OS"), Single(doc, scale));
        if (binding >= 0 && binding <= 3) CosDictPut(dict, A("OB"), Name(doc, kBindings[binding]));
    }
    return dict;
}

CosObj U3DAnnotData::BuildCrossSection(IDispatch* object, CosDoc doc) {
    I3DCrossSectionObjectPtr section = Query<I3DCrossSectionObjectPtr>(object);
    const IID& iid = uuid_of<I3DCrossSectionObject>();
    const std::string planeSpace = ReadText([&](BSTR* b) { return section->get_PlaneColorSpace(b); }, iid);
    // Returning null here makes CollectArray drop the section, so SA holds only sections with a
    // coloured plane.
    if (planeSpace.empty()) return CosNewNull();
    CosObj dict = CosNewDict(doc, false, 8);
    double plane[3] = {};
    Check(section->GetPlaneColor(&plane[0], &plane[1], &plane[2]), iid);
    CosDictPut(dict, A("PC"), ColourArray(doc, planeSpace, plane));
    const std::string crossSpace = ReadText([&](BSTR* b) { return section->get_IntersectionColorSpace(b); }, iid);
    double cross[3] = {};
    Check(section->GetIntersectionColor(&cross[0], &cross[1], &cross[2]), iid);
    // The colour is fetched even without a space, but IC is written only when the space is named,
    // since the array cannot start without it.
    if (!crossSpace.empty()) CosDictPut(dict, A("IC"), ColourArray(doc, crossSpace, cross));
    double opacity = 0;
    Check(section->get_PlaneOpacity(&opacity), iid);
    CosDictPut(dict, A("PO"), Fixed16(doc, opacity));
    VARIANT_BOOL visible = VARIANT_FALSE;
    Check(section->get_IntersectionVisible(&visible), iid);
    CosDictPut(dict, A("IV"), CosNewBoolean(doc, false, visible != VARIANT_FALSE));
    double centre[3] = {};
    VARIANT_BOOL noCentre = VARIANT_FALSE;
    Check(section->GetCenter(&centre[0], &centre[1], &centre[2], &noCentre), iid);
    // The control reports a missing centre through the flag, not through zeros, so a real centre
    // at 0, 0, 0 is still written.
    if (!noCentre) {
        CosObj c = CosNewArray(doc, false, 3);
        for (int32_t i = 0; i < 3; ++i) CosArrayPut(c, i, Fixed16(doc, centre[i]));
        CosDictPut(dict, A("C"), c);
    }
    VARIANT_BOOL freeAxis[3] = {};
    double angle[3] = {};
    Check(section->GetOrientation(&freeAxis[0], &angle[0], &freeAxis[1], &angle[1], &freeAxis[2], &angle[2]), iid);
    CosObj orientation = CosNewArray(doc, false, 3);
    // A free axis becomes null in its own slot, so the positions still stand for x, y and z:
    // angles 30 and 45 with y free give [30 null 45].
    for (int32_t i = 0; i < 3; ++i) CosArrayPut(orientation, i, freeAxis[i] ? CosNewNull() : Fixed16(doc, angle[i]));
    CosDictPut(dict, A("O"), orientation);
    return dict;
}
