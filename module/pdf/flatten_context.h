// The state of one transparency-flattening pass and the steps it is made
// of: the page pass and its scratch page, the walk that rebuilds a page's
// content element by element, and the rasterising of a transparent
// element's area into an opaque image.
//
//   document ── page i ── content (walked, transparent elements replaced)
//            └─ scratch page (always the last page while it exists):
//               a copy of everything painted so far on page i, drawn
//               into memory for each replaced element
#pragma once

#include <cstdint>
#include <vector>

#include "folio/folio.h"
#include "pdf/transparency_flattening.h"

// Where the walk stands when it enters a marked-content container.
struct ContainerInfo {
    PDEContainer container = nullptr;
    PDEContent parentContent = nullptr;
    int32_t containerIndex = -1;
};

// An image placed outside a form's content. image is held (acquired) by
// the record, so the covered-image step removes exactly that image.
struct ReplacedImageRecord {
    PDEContent content = nullptr;
    int32_t imageIndex = -1;
    FixedRect box{};
    PDEContainer container = nullptr;
    PDEContent parentContent = nullptr;
    int32_t containerIndex = -1;
    bool covered = false;
    PDEImage image = nullptr;
};

// A PDF matrix [a b c d e f] in floating point.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Affine then(const Affine& n) const {
        return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    Affine inverse() const;
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    FixedRect map(const FixedRect& r) const;
};

struct FlattenContext {
    PDDoc document = nullptr;
    PDPage scratchPage = nullptr;
    int32_t scratchPageIndex = -1;
    ImageSettings* settings = nullptr;
    bool ownsSettings = false;
    LCProfile blendProfile = nullptr;
    CosObj blendColorSpace{0, 0};
    int32_t blendComponents = 3;
    std::vector<ReplacedImageRecord> replacedImages;
    // Forms and tiling patterns on the walk's path (their object numbers):
    // a resource that reaches itself is not entered again.
    std::vector<int32_t> walkPath;
    // From the space of the content being walked to page space: the
    // identity on the page, the forms' matrices inside them.
    Affine toPage;
};

// The client the flattener acquires page contents as.
inline void* const kFlattenClient = nullptr;

// The page pass (transparency_flattening.cpp).
int32_t FlattenPage(FlattenContext* ctx, PDPage page);
bool PrepareScratchPage(FlattenContext* ctx, PDPage page);
bool RemoveScratchPage(FlattenContext* ctx);
void CopyPageSetup(FlattenContext* ctx, PDPage page);
bool ReadBlendingSpace(FlattenContext* ctx);
bool ReadBlendingProfile(FlattenContext* ctx, PDEColorSpace space, LCProfile* out);
bool RemoveTransparencyGroups(FlattenContext* ctx, PDPage page);

// The walk (transparency_walk.cpp).
int32_t WalkContent(FlattenContext* ctx, PDEContent source, PDEContent destination, const ContainerInfo* info,
                    bool flatten, bool insideForm);
bool IsTransparent(FlattenContext* ctx, PDEObject object, int32_t kind, bool* allClear);
void RemoveCoveredImages(FlattenContext* ctx, PDPage page);
int32_t CompareBoxes(FlattenContext* ctx, const FixedRect* a, const FixedRect* b);
void ClearReplacedImages(FlattenContext* ctx);

// Rasterising (flatten_rasterize.cpp).
PDEImage RasterizeElement(FlattenContext* ctx, PDEElement element);
void PageRectToDeviceRect(FlattenContext* ctx, const float pageArea[4], float scale, float out[4]);
void RotateImageMatrix(FlattenContext* ctx, FixedMatrix* matrix, const float pageArea[4]);
bool PackRows(FlattenContext* ctx, uint8_t* bytes, int32_t* size, int32_t rowBits, int32_t height);
// The palette reduction: *bytes and *size become the index plane and *space
// the Indexed array, or all stay as they were (direct colour).
void MakeIndexedImage(FlattenContext* ctx, CosObj* space, std::vector<uint8_t>* bytes, int32_t* size,
                      const PDEImageAttrs& attrs);
int32_t FindPaletteEntry(FlattenContext* ctx, const uint8_t* pixel, const uint8_t* palette, int32_t count);
CosObj MakeIndexedColorSpace(FlattenContext* ctx, CosDoc doc, CosObj base, int32_t hival, const uint8_t* lookup);
// The filter list of the image (LSFree'd by the caller), or null for none.
PDEFilterArray* BuildImageFilter(FlattenContext* ctx, const PDEImageAttrs& attrs, bool indexed);
int32_t RenderingIntentCode(FlattenContext* ctx, FolioAtom intent);
