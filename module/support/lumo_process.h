// Which product edition hosts the process and what the process is called:
// the logging configuration's key and the log file's name depend on both.
#pragma once

#include <cstdint>
#include <string>

namespace LumoLogManager {

// "Vela" or "Lumora", from the host executable's folder against the two
// editions' install paths in HKLM; not cached.
std::string GetEditionName();
std::string GetCachedEditionName();

// The executable's file name up to its first "."; "Broker" appended for the
// broker process of a protected-mode Lumora. Empty when the image path has
// no backslash or the name no dot.
std::string GetCurrentProcessName();
std::string GetCachedProcessName();

bool IsProtectedMode();

// The host executable's folder (its image path up to the last backslash).
std::u16string GetHostExeFolder();

// Exact, case-sensitive: which mask bit lets the named process log.
bool IsLoggingEnabledForProcess(const std::string& process_name, uint32_t mask);

// Forgets the cached edition, process name and protected-mode answer.
void ResetProcessCachesForTesting();

}  // namespace LumoLogManager
