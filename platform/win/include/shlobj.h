// Shell folder functions (SHGetFolderPathW and friends).
#pragma once

#include "knownfolders.h"
#include "win/shell_folders.h"
#include "windows.h"
