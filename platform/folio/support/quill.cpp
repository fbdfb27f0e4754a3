// libQuill.so: text services; needs Tint and a version it understands.
#include "service.h"

namespace {
support::Service service("Quill");
constexpr int32_t kOldestVersion = 0x70000;
}  // namespace

SUPPORT_EXPORT int32_t QuillInitialize(TUKGetProcFn broker, int32_t version, void*, void*) {
    if (version < kOldestVersion || !service.needs(broker, "Tint")) return 0;
    return service.start(broker) ? 1 : 0;
}
SUPPORT_EXPORT void QuillTerminate() { service.stop(); }
