// Process status: module file names of a process.
#pragma once

#include "win/modules.h"
#include "win/process.h"
