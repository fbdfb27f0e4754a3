// The PDF library's function tables as the module keeps them: one pointer and
// one version per table (the globals of folio/folio.h), fetched by name and
// version through the core table, and the error frame every call sequence
// into the library runs in.
#pragma once

#include <cstdint>

#include "folio/folio.h"

// Fetches the named tables through gCoreHFT; false when a required one is
// missing (the tables fetched before it stay set, later ones are not asked).
bool ImportFolioHFTs();

// Fills the record handed to the conversion engine; false (record untouched)
// when the engine module is null or any table is unset.
bool CopyFolioHFTs(void* engineModule, FolioHFTSet* set);

// The restore callback of every error frame: throws a zeroed _miExceptionInfo.
void ThrowFolioException();

// The code of the error that reached the innermost handler.
FolioError ReadFolioErrorCode();
// Raises a library error; unwinds to the innermost frame.
[[noreturn]] void RaiseFolioError(FolioError code);

// One error frame around body: pushed before, popped after a normal end.
// Answers 0, or the code of the library error that ended the body early
// (the library has removed the frame then).
template <class Body>
FolioError FolioErrorFrame(Body&& body) {
    PushErrorFrame(nullptr, &ThrowFolioException);
    try {
        body();
    } catch (const _miExceptionInfo&) {
        FolioError code = ReadFolioErrorCode();
        return code ? code : kFolioErrGeneral;
    } catch (...) {
        PopErrorFrame();
        throw;
    }
    PopErrorFrame();
    return 0;
}

// For tests: forget every table pointer and version.
void ResetFolioHFTsForTest();
