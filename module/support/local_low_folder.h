// The user's LocalLow folder, where every product process keeps its log.
#pragma once

#include <string>
#include <string_view>

namespace LumoLogManager {

// UTF-8; empty when the input is empty or does not convert.
std::string WideToUtf8(std::u16string_view text);

// The LocalLow known folder as a UTF-8 Windows path, asked of the system
// folder's Shell32.dll; empty on failure. Cached after the first success.
std::string GetLocalLowFolder();

void ResetLocalLowFolderForTesting();

}  // namespace LumoLogManager
