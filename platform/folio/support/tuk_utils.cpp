// libTUKUtils.so: helpers over the broker's string and memory interfaces;
// needs those interfaces bound.
#include "service.h"

namespace {
support::Service service("TUKUtils");
}

SUPPORT_EXPORT int32_t TUKUtilsInitialize(TUKGetProcFn broker) {
    if (!broker || !broker("TUKStringInterface", "NewStringAtom", "TUKNewStringAtomProc") ||
        !broker("TUKMemoryInterface", "Alloc", "TUKMemAllocProc"))
        return 0;
    return service.start(broker) ? 1 : 0;
}
SUPPORT_EXPORT void TUKUtilsTerminate() { service.stop(); }
