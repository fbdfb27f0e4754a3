// Corrections of the tagged PDF that run after the structure exists: group
// and figure tags of grouped images, and the split of marked content that
// mixes text and paths. Both are switched by feature flags of the frame.
#pragma once

#include "folio/folio.h"
#include "support/feature_state.h"

void CorrectGroupImageTags(PDDoc doc, PDSElement element, const PDSRoleMap* roleMap, int mode);

void SplitTextPathElems(PDEContent content, PDSElement element);
void SplitMixedContainer(PDEContent content, PDEContainer container, PDSElement element, int* kidIndex, CosObj page);
void FlushContentRun(CosObj page, PDSElement element, PDEContent content, FolioAtom tag, int32_t insertAt, int kidIndex,
                     int* added, PDEContent* run, bool isText);
void ClassifyContentKinds(PDEContent content, bool* hasText, bool* hasPath, bool* hasOther);
bool FindContainerIndex(PDEContainer container, PDEContent content, int* index);
