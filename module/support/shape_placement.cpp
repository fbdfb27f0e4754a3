#include "support/shape_placement.h"

void CenterShapeOnSlide(PowerPoint::ShapePtr shape, PowerPoint::PageSetupPtr page_setup) {
    if (!shape || !page_setup) _com_issue_error(E_POINTER);
    float slide_width = page_setup->GetSlideWidth();
    float slide_height = page_setup->GetSlideHeight();
    float width = shape->GetWidth();
    float height = shape->GetHeight();
    float left = width <= slide_width ? (slide_width - width) * 0.5f : 0.0f;
    float top = height <= slide_height ? (slide_height - height) * 0.5f : 0.0f;
    shape->PutLeft(left);
    shape->PutTop(top);
}
