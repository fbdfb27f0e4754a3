// The engine's exports. Nothing thrown inside leaves them.
#include "engine_document.h"
#include "engine_tables.h"

#define SCBX_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

// A null record and a record lacking a required table both return -1, and the tables held before
// stay as they were.
SCBX_ENGINE_EXPORT int ScbxEngineInitLibs(FolioHFTSet* tables) {
    if (!tables) return -1;
    return scbx_engine::adopt_tables(*tables) ? 0 : -1;
}

SCBX_ENGINE_EXPORT int ScbxEngineConvertDoc(int kind, EngineRequest* request, EngineListenerContext* context,
                                            PDDoc* document, EngineResult* result) {
    try {
        return scbx_engine::convert_document(kind, request, context, document, result);
    } catch (...) {
        // Whatever was thrown becomes this one code; fields of result filled before the throw are
        // not reset here.
        return kEngineFailed;
    }
}

SCBX_ENGINE_EXPORT void ScbxEngineUnloadLibs() { scbx_engine::drop_tables(); }
