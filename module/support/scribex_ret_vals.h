// The status codes every step of the conversion workflow returns; negative
// is failure. The first negative code ends the run and travels to the export.
#pragma once

namespace SCRIBEXAPILib {

enum ScribexRetVals : int {
    kScbxNoError = 0,
    kScbxErrorFailed = -1,
    kScbxCancelled = -2,
    kScbxErrorWhilePrinting = -3,
    kScbxErrorNoCurrentSlide = -6,
    kScbxErrorOpenFailed = -8,
    kScbxErrorProductObjects = -10,
    kScbxErrorGeneric = -11,
    kScbxErrorNoDocument = -12,
    kScbxErrorNoContent = -13,
    kScbxErrorBadInput = -15,
    kScbxErrorInitialization = -16,
    kScbxErrorOutOfMemory = -18,
    kScbxErrorCopyFailed = -24,
};

}  // namespace SCRIBEXAPILib
