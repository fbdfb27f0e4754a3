// The shape factory: turns one PowerPoint shape into the right CShape
// subclass, or declines it. PowerPoint's shape type (and for placeholders
// the placeholder type and what it contains) gives a ShapeKind; the kind,
// the text and picture tests and the parent give the class.
#pragma once

#include <cstdint>

#include "powerpoint/om/msppt.h"

class CImageShape;
class CScribex;
class CShape;
class CShapeContainer;
struct DocumentContext;

enum class ShapeKind : int32_t {
    None = 0,
    Probe = 1,         // picture fill, else a visible line or fill, else skipped
    Text = 2,          // CTextShape / CCellShape
    Picture = 3,       // CImageShape for a picture
    Group = 4,         // CGroupShape
    Table = 5,         // CTableShape
    OleOrPicture = 6,  // plain CShape with an OLEFormat or PictureFormat
    Control3D = 7,     // CU3DShape
    Plain = 8,         // plain CShape
};

// Keeps *shape when it already stands for the same PowerPoint object (same
// pointer or same COM identity): 0. Otherwise deletes it and runs
// CreateShape (force 0) into it.
int CreateOrRefreshShape(DocumentContext* context, CShapeContainer* container, PowerPoint::Shape* pptShape,
                         CShape** shape, CShape* parent);

// 0 with the new object in *out; -13 for an invisible shape and -21 for a
// skipped one, both with *out null. With force a probe shape becomes a
// plain CShape at once (the render step's substitutes).
int CreateShape(DocumentContext* context, CShapeContainer* container, PowerPoint::Shape* pptShape, CShape** out,
                CShape* parent, int force);

// "ContainedType" of a placeholder against a mask (1 table, 2 picture,
// 4 SmartArt, 8 auto shape); true with the kind when it answers.
bool IsContainedPlaceholder(PowerPoint::Shape* shape, PowerPoint::PlaceholderFormat* format, uint32_t mask,
                            ShapeKind* kind);
bool IsPictureOnlyShape(CShapeContainer* container, PowerPoint::Shape* shape, CScribex* owner);
bool Is3DControlObject(PowerPoint::Shape* shape);
CImageShape* CreatePictureFillShape(DocumentContext* context, PowerPoint::Shape* shape, PowerPoint::LineFormatPtr& line,
                                    PowerPoint::FillFormatPtr& fill, bool lineVisible, bool fillVisible);
