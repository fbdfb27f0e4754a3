// libFontwell.so: the font engine; needs Quill and its start-up record.
#include "service.h"

namespace {
support::Service service("Fontwell");
constexpr int32_t kVersion = 138;
}  // namespace

SUPPORT_EXPORT int32_t FWInit(TUKGetProcFn broker, int32_t version, void*, void* record) {
    auto* r = static_cast<const FontEngineInitRecord*>(record);
    if (version != kVersion || !r || r->one != 1 || !service.needs(broker, "Quill")) return 0;
    return service.start(broker) ? 1 : 0;
}
SUPPORT_EXPORT void FWCleanup() { service.stop(); }
