// Image shapes, until pictures are converted: a picture is handled as a plain
// shape and never re-rendered.
#include "presentation/image_shape.h"

#include <windows.h>

PngFileRecord::~PngFileRecord() {
    if (path.length() > 0) DeleteFileW(path);
}

CImageShape::CImageShape(int isPicture) {
    m_classCode = kClassImage;
    m_isPicture = isPicture;
}

CImageShape::~CImageShape() {
    for (ImageRecord* record : m_images) delete record;
    m_images.clear();
    delete m_pngFile;
}

int CImageShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    return CShape::CreateStructElem(parent, out);  // not built yet
}

int CImageShape::AddContentToPage() {
    return CShape::AddContentToPage();  // not built yet
}

int CImageShape::CollectContentElements(std::vector<PDEElement>& out) {
    return CShape::CollectContentElements(out);  // not built yet
}

int CImageShape::RenderContent(uint32_t* flags, int) {
    if (flags) *flags &= ~kShapeRender;  // not built yet
    return 1;
}

int CImageShape::ApplyTransparency() {
    return 1;  // not built yet
}

bool CImageShape::NeedsRerender() {
    return false;  // not built yet
}

int CImageShape::SelectForCopy(PowerPoint::ShapePtr&) {
    return 1;  // not built yet
}

int CImageShape::RerenderPicture(PowerPoint::Shape** out) {
    if (out) *out = nullptr;  // not built yet
    return -13;
}

int CImageShape::CollectImageRecords(PngExportInfo*) {
    return 0;  // not built yet
}

int CImageShape::CropAlpha(const uint8_t*, int32_t, uint8_t** out, int32_t* outSize) {
    if (out) *out = nullptr;  // not built yet
    if (outSize) *outSize = 0;
    return -13;
}

void CImageShape::ComputePictureRect() {
    // not built yet
}

void CImageShape::AssignRows(const PngExportInfo*) {
    // not built yet
}

int CImageShape::SetSoftMask(const uint8_t*, int32_t, int) {
    return -11;  // not built yet
}

void CImageShape::ConvertStencilToIndexed(PDEImage, uint32_t*, PDEPath) {
    // not built yet
}

bool ExportPictureToPng(CImageShape*, _bstr_t*, _bstr_t*, int32_t* size, PngExportInfo*) {
    if (size) *size = 0;  // not built yet
    return false;
}
