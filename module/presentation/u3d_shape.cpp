// The 3D control's shape: the control is found while the shape is
// processed; after printing its 3D data, views, script and poster become
// the shape's 3D annotation, which carries the shape's description as its
// /Contents (ISO 14289-1 7.18.1: every annotation has one).
#include "presentation/u3d_shape.h"

#include <cstdlib>

#include "pdf/folio_tables.h"
#include "pdf/pdf_text.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr const char16_t* kDefaultContents = u"3D model";

void PutContents(const PDAnnot& annotation, BSTR altText, CosDoc doc) {
    const _bstr_t text = SysStringLen(altText) ? _bstr_t(altText) : _bstr_t(kDefaultContents);
    int64_t length = 0;
    char* bytes = BstrToPdfText(text, &length);
    if (!bytes) return;
    CosDictPut(PDAnnotGetCosObj(annotation), AtomFromString("Contents"), CosNewString(doc, false, bytes, length));
    std::free(bytes);
}

}  // namespace

CU3DShape::CU3DShape() = default;

CU3DShape::~CU3DShape() { control = nullptr; }

int CU3DShape::Detect3DContent(uint32_t* flags) {
    if (flags) *flags &= ~kShape3D;
    try {
        if (!m_pptShape) _com_issue_error(E_POINTER);
        IDispatchPtr object = m_pptShape->GetOLEFormat()->GetObject();
        I3DControlPtr found;
        if (object) object->QueryInterface(uuid_of<I3DControl>(), reinterpret_cast<void**>(&found));
        control = found;
    } catch (...) {
        return 1;
    }
    if (control && flags) *flags |= kShape3D;
    return 1;
}

int CU3DShape::Write3DAnnotation(U3DAnnotData* data) {
    try {
        if (!control || !data) return kScbxErrorGeneric;
        const int read = data->ReadFromControl(control);
        if (read != 0) return read;
        const FolioError error = FolioErrorFrame([&] {
            data->WriteAnnotation(&m_bbox, control);
            if (CosObjGetType(data->annotation.cos) == kCosDict)
                PutContents(data->annotation, m_altText, data->document);
        });
        return error ? -11 : 0;
    } catch (...) {
        return kScbxErrorGeneric;
    }
}
