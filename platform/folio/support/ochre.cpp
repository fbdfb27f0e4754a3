// libOchre.so: colour management; needs Tint.
#include "service.h"

namespace {
support::Service service("Ochre");
}

SUPPORT_EXPORT int32_t Ochre_Initialize(TUKGetProcFn broker) {
    if (!service.needs(broker, "Tint")) return 0;
    return service.start(broker) ? 1 : 0;
}
SUPPORT_EXPORT void Ochre_Terminate() { service.stop(); }
