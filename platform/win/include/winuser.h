// Windows, messages and the clipboard: all come with windows.h here.
#pragma once

#include "windows.h"
