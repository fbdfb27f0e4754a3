// The shape model: one CShape (or subclass) per PowerPoint shape that takes
// part in a conversion. A shape remembers what it read from PowerPoint,
// claims its share of the printed page content between its marker lines,
// and writes its structure element, attributes, marked content, links,
// animation, media and 3D output.
//
// Class codes follow PowerPoint's shape-type numbering; a render substitute
// carries its render kind (0x1xxxx) as its code.
#pragma once

#include <cstdint>
#include <vector>

#include <comdef.h>

#include "folio/folio.h"
#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"

class CScribex;
class CShapeContainer;
class CRichMediaBuilder;
struct AlphaPair;
struct AnimationInfo;
struct AnimationMarkList;
struct ConversionOptions;
struct LinkInfo;
struct MediaInfo;
struct RenderRecord;
struct U3DAnnotData;

// ShapeClassCode
inline constexpr int32_t kClassShape = -2;  // also CU3DShape
inline constexpr int32_t kClassGroup = 6;
inline constexpr int32_t kClassImage = 13;
inline constexpr int32_t kClassText = 17;
inline constexpr int32_t kClassTable = 19;
inline constexpr int32_t kClassCell = 50;

// ShapeActionFlags (m_actionFlags)
inline constexpr uint32_t kShapeMarkersPlaced = 0x1;
inline constexpr uint32_t kShapeChildrenUngrouped = 0x2;
inline constexpr uint32_t kShapeStructElem = 0x100;
inline constexpr uint32_t kShapeAnimation = 0x200;
inline constexpr uint32_t kShapeRender = 0x400;
inline constexpr uint32_t kShapeWebLinks = 0x800;
inline constexpr uint32_t kShapeDocumentLinks = 0x1000;
inline constexpr uint32_t kShapeMedia = 0x2000;
inline constexpr uint32_t kShape3D = 0x4000;
inline constexpr uint32_t kShapeStructAttributes = 0x8000;
inline constexpr uint32_t kShapeOutputMask = 0x7F02;

// m_markerBits
inline constexpr uint32_t kBeginMarkerPlaced = 1;
inline constexpr uint32_t kEndMarkerPlaced = 2;

// Unset slide coordinate of m_bounds and similar rectangles.
inline constexpr float kUnsetCoord = -10000.0f;

struct FillRecord {
    int32_t type = 0;  // FillFormat.Type
    PowerPoint::FillFormatPtr format;
};

struct ShadowRecord {
    float offsetX = 0;
    float offsetY = 0;
    float blur = 0;
    int32_t style = 2;  // 2 outer, 1 inner
    float size = 100.0f;
    PowerPoint::ShadowFormatPtr format;
};

struct LineRecord {
    float weight = 0;
    PowerPoint::LineFormatPtr format;
};

struct ReflectionRecord {
    int32_t sizeCode = 0;  // 1, 2 or 3
    float offset = 0;      // 0, 4.0 or 8.0
};

// Where a child lands in its parent (a table's cell: the flag, row and
// column, 0-based); the other parents pass null.
struct ChildPlacement {
    int32_t flag = 0;
    int32_t row = -1;
    int32_t column = -1;
};

// PNG size and resolution, as ReadPngResolution reports them.
struct PngSizeRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
};

class CShape {
public:
    CShape();
    virtual ~CShape();
    CShape(const CShape&) = delete;
    CShape& operator=(const CShape&) = delete;

    // ---- Virtual operations, in the order of the shape's table ----
    // Processing before printing (shape_processing.cpp).
    virtual int Process(uint32_t flags, CShape* parent);
    virtual int PrepareStructure(uint32_t* flags);
    virtual int PrepareAttributes();
    // Structure elements (shape_structure.cpp).
    virtual int CreateStructElem(PDSElement parent, PDSElement* out);
    virtual int AddLayoutAttributes(PDSElement element);
    virtual int EmitStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent);
    virtual int WriteRichContent();
    virtual void Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options);
    virtual int BringToFront();
    // Media (until media is converted, the base collects nothing).
    virtual int CollectMediaInfo(uint32_t* flags);
    virtual int WriteRichMedia();
    // Animations as optional content (animation.cpp).
    virtual int ReadAnimation(uint32_t* flags, CShape* parent);
    virtual int AddAnimationOCG();
    virtual int InsertStructElem(PDSElement element, PDSElement parent, PDSElement link, int32_t index,
                                 PDSElement* out);
    // Output pass (shape_output.cpp).
    virtual int AddContentToPage();
    virtual int CollectContentElements(std::vector<PDEElement>& out);
    // Links (hyperlinks.cpp).
    virtual int CollectHyperlinks(uint32_t* flags);
    virtual int WriteLinkAnnotation(PDSElement parent, PDSElement* out);
    virtual int WriteLinkAnnotationInParent(PDSElement parent);
    // Rendering (shape_rendering.cpp).
    virtual int RenderContent(uint32_t* flags, int unused);
    virtual int ApplyTransparency();
    // 3D content: the base clears kShape3D and answers 1.
    virtual int Detect3DContent(uint32_t* flags);
    virtual int Write3DAnnotation(U3DAnnotData* data);
    virtual int Ungroup(PowerPoint::ShapeRange** out);
    virtual int AdoptChild(CShape* child, int itemIndex, const ChildPlacement* placement);
    virtual int GetRenderKind(int32_t* kind);
    virtual int HasFillTransparency();
    virtual int FixupStructure(PDSElement element);
    // Print route: after the children of an ungrouped shape wrote their
    // elements under the shape's own. 0 or a negative status.
    virtual int FinishChildElements(PDSElement element);
    virtual int EmitLeafStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent);
    virtual int EmitGroupStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent);

    // ---- Non-virtual operations ----
    // Context and identity (shape.cpp).
    int SetContext(CShapeContainer* container, CScribex* owner, ConversionOptions* options);
    // -17 without a PowerPoint shape, -15 for a null out pointer, else 0 with
    // one new reference.
    int GetShapeDispatch(PowerPoint::Shape** out);
    // Copies the shape onto the blank helper slide; item 1 of the pasted
    // range (empty on a COM failure).
    PowerPoint::Shape** CopyToHelperSlide(PowerPoint::Shape** out, PowerPoint::Shape* shape);

    // Processing, properties and bounds (shape_processing.cpp).
    int CreateChildren(uint32_t flags);
    void ReadEffects();
    int GetVisualBounds(SlideRect* out, int withLine);
    int GetVisualBoundsLTWH(float* left, float* top, float* width, float* height, int withLine);
    int GetEffectBounds(SlideRect* out, int withLine, int withReflectionArea);
    void GetContentBBox(FixedRect* out);
    bool NeedsGradientRaster();
    bool HasEffectRecord();
    bool PngMatchesSize(float width, float height, const PngSizeRecord* png);
    bool PngDataMatchesSize(float width, float height, const uint8_t* png, size_t size);

    // Markers and content attribution (marker_lines.cpp).
    int AddMarkers();
    int AttributeContent();

    // Output pass (shape_output.cpp).
    int WriteOutput(PDSElement parent);
    bool IsOutputWanted();
    void AdvanceContentIndex(int32_t savedFirstIndex, int32_t elementCount);

    // Structure elements (shape_structure.cpp).
    int SetAltText(PDSElement* element);
    bool MatchesShapeElement(PDSElement element);
    bool FindMatchingElement(PDSElement element, FolioAtom* type, int32_t classCode);
    bool FindElementByBBox(PDSElement element, int* index);
    bool ReplaceWithAnnotElement(PDSElement slideElement, PDSElement* element, int insertIndex, int elementIndex);

    // Rendering (shape_rendering.cpp).
    int CheckRenderable();
    int RenderWorker(int32_t kind);
    void HideRenderedParts();

    // Animations.
    int AddAnimationMark(AnimationInfo* info);

    // ---- The record ----
    PowerPoint::ShapePtr m_pptShape;
    int32_t m_classCode = kClassShape;
    int32_t m_shapeType = -2;
    int32_t m_placeholderType = -2;
    int32_t m_isPicture = 0;
    SlideRect m_bounds{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    FixedRect m_bbox{FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY};
    AnimationInfo* m_animation = nullptr;
    LinkInfo* m_linkInfo = nullptr;
    FillRecord* m_fill = nullptr;
    ShadowRecord* m_shadow = nullptr;
    LineRecord* m_line = nullptr;
    int32_t* m_softEdge = nullptr;  // the soft-edge type; non-null = present
    ReflectionRecord* m_reflection = nullptr;
    float* m_glow = nullptr;
    MediaInfo* m_media = nullptr;
    AlphaPair* m_alpha = nullptr;
    int32_t m_linksWritten = 0;
    CRichMediaBuilder* m_richMedia = nullptr;
    U3DAnnotData* m_u3d = nullptr;
    BSTR m_altText = nullptr;
    float m_rotation = 0;
    std::vector<PDEElement> m_contentElements;
    int32_t m_firstContentIndex = -1;
    int32_t m_lastContentIndex = -1;
    std::vector<CShape*> m_children;
    uint32_t m_markerBits = 0;
    uint32_t m_actionFlags = 0;
    CShapeContainer* m_container = nullptr;
    CShape* m_parent = nullptr;
    RenderRecord* m_renderSubstitute = nullptr;
    char* m_structType = nullptr;  // null = "Shape"
    int32_t m_ungrouped = 0;
    int32_t m_hasAction = 0;
    int32_t m_mediaWord1 = 0;
    int32_t m_mediaWord2 = 0;
    int32_t m_elementIndex = -1;
    AnimationMarkList* m_animationMarks = nullptr;

    // Replaces m_structType with a heap copy of the text (null clears it).
    void SetStructType(const char* type);
};

// The count of CShape::Process calls since the slide last reset it.
extern int32_t gShapeCounter;
