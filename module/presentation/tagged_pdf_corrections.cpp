// Tagged-PDF corrections, until they are built: the structure is left as
// it was written.
#include "presentation/tagged_pdf_corrections.h"

void CorrectGroupImageTags(PDDoc, PDSElement, const PDSRoleMap*, int) {
    // not built yet
}

void SplitTextPathElems(PDEContent, PDSElement) {
    // not built yet
}

void SplitMixedContainer(PDEContent, PDEContainer, PDSElement, int*, CosObj) {
    // not built yet
}

void FlushContentRun(CosObj, PDSElement, PDEContent, FolioAtom, int32_t, int, int*, PDEContent*, bool) {
    // not built yet
}

void ClassifyContentKinds(PDEContent, bool* hasText, bool* hasPath, bool* hasOther) {
    if (hasText) *hasText = false;  // not built yet
    if (hasPath) *hasPath = false;
    if (hasOther) *hasOther = false;
}

bool FindContainerIndex(PDEContainer, PDEContent, int* index) {
    if (index) *index = -1;  // not built yet
    return false;
}
