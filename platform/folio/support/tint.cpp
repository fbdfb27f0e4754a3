// libTint.so: the colour-and-imaging services every other library builds on.
#include "service.h"

namespace {
support::Service service("Tint");
}

SUPPORT_EXPORT int32_t TintInitialize(TUKGetProcFn broker, int32_t) { return service.start(broker) ? 1 : 0; }
SUPPORT_EXPORT void TintTerminate() { service.stop(); }
