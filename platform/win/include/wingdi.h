// GDI: comes with windows.h here.
#pragma once

#include "windows.h"
