// The registry policies of sharing: whether the module may share at all,
// whether InstantLink links are allowed, and whether reviews are switched
// off for shared links.
#pragma once

#include <cstdint>

// Computed once per process.
bool IsShareAllowed();
// Forgets the policy answers, so a test starts as a fresh process does.
void ResetSharePolicyForTesting();
bool IsShareAllowedByPolicy();
// Read on every call; a failed read answers as the last read did.
bool IsInstantLinkAllowed();
bool IsReviewToggleSet();
// 0 for the upload callback's success codes (0, 12, 14), 1 for its failure
// codes 13 and 15 to 18; any other code as it is.
int32_t ClassifyUploadStatus(int32_t code);
