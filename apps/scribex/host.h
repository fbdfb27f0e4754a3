// Running a subcommand as PowerPoint and the Office host would: checks of
// the arguments, the settings and passwords, the process image, COM, and
// the module's export.
#pragma once

#include <string>

#include "command_line.h"

namespace scribex {

// Exit statuses a shell can test.
enum Exit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitUnavailable = 3 };

int run(const Options& options);

// Where the PowerPoint module lives in the install tree (Windows form).
std::u16string module_path();

}  // namespace scribex
