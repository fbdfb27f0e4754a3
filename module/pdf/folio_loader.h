// Loading the PDF library (libTorvaneFolio.so) with its support libraries
// from the install folder the registry names, once per process, and freeing
// it again at host shutdown when this module loaded it.
#pragma once

#include "folio/folio_init.h"
#include "win/base.h"

// True when the function tables are usable: loaded here and initialised, or
// taken over from a library already in the process. A failed load leaves
// nothing loaded, so a later call tries again.
bool LoadFolioLibrary();
// Frees the library and its support libraries, only when this module loaded them.
void UnloadFolioLibrary();

HMODULE FolioModuleHandle();
bool FolioLoadedByModule();

// The number of resource folders filled in (0 when the product root or the
// local application-data folder cannot be found).
int FillFolioInitData(FolioInitData* data);
// Frees the strings and lists FillFolioInitData made.
void FreeFolioInitData(FolioInitData* data);

// The product root: the folder above the one App Paths gives for
// LumoDist.exe; null when unknown. Cached once found.
const char16_t* GetSmelterParentFolder();
// Is64BitProduct of the installer key equal to 1; read once.
bool IsProduct64Bit();

// For tests: forget the cached registry reads.
void ResetFolioLoaderCachesForTest();
