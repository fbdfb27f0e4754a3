// The conversion's shared context record and the process-wide pointers that
// the shape and paragraph code read the running conversion through.
//
// One DocumentContext exists per conversion. Slides, masters, the child
// creation of shapes and the render step hold a reference each; the release
// that drops the last one clears every process-wide pointer below (the
// context itself, the running CScribex and its options, and the paragraph
// code's own pair), so nothing points into a finished conversion.
#pragma once

#include <atomic>
#include <cstdint>

class CScribex;
struct ConversionOptions;

struct DocumentContext {
    std::atomic<int32_t> refCount{0};
    CScribex* owner = nullptr;
    ConversionOptions* options = nullptr;
};

// The current context; null between conversions.
extern DocumentContext* gDocumentContext;

// The paragraph code's pair of the running conversion and its options, set
// by every ParagraphInfo::Init (the frame's gScribex / gScribexOptions are
// the shape code's pair, set by CShape::SetContext).
extern CScribex* gParagraphScribex;
extern ConversionOptions* gParagraphOptions;

// -15 for a null out pointer. Without a current context: -15 (and a null
// result) when owner or options is null, else a new record with count 1
// that becomes the current one. With one: one more reference to it. 0.
int AcquireDocumentContext(DocumentContext** out, CScribex* owner, ConversionOptions* options);

// Drops one reference; the release that reaches zero clears the process-wide
// pointers and frees the record. A null context is ignored.
void ReleaseDocumentContext(DocumentContext* context);

// Clears the current-context pointer only (the record is not freed).
void ClearDocumentContext();

// For tests: forgets the current context and every process-wide pointer
// without freeing anything.
void ResetDocumentContextForTests();
