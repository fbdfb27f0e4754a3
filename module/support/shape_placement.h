// Placing an inserted shape on its slide.
#pragma once

#include "powerpoint/om/msppt.h"

// Centres the shape on the slide, or puts it at 0 along an axis where it is
// larger than the slide. Raises E_POINTER for a null object and the COM
// error of a failed property call.
void CenterShapeOnSlide(PowerPoint::ShapePtr shape, PowerPoint::PageSetupPtr page_setup);
