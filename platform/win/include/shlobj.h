// Shell folder functions (SHGetFolderPathW and friends).
#pragma once

#include "knownfolders.h"
#include "windows.h"
#include "win/shell_folders.h"
