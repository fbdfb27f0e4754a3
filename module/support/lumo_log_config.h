// The logging library's per-user configuration, read from
// HKCU\Software\Torvane\<edition>\KX\LumoLogging.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/log_filter.h"

namespace LumoLogManager {

struct LumoLogConfig {
    uint32_t enableMask = 0;   // uEnableLumoLogging: which product processes log
    uint32_t logLevel = 0;     // 0 trace .. 5 critical
    uint32_t maxFileSize = 5;  // MiB
    uint32_t flushPolicy = 1;  // 2: flush by level; otherwise every flushTimeout seconds
    uint32_t flushLogLevel = 3;
    uint32_t flushTimeout = 5;  // seconds
    uint32_t rotatingFiles = 3;
    uint32_t queueSize = 8192;
    uint32_t workerThreads = 1;
    std::string filter;  // LogFilteringStr, UTF-8
    std::shared_ptr<const LogFilterNode> filterRoot;
};

// "Software\Torvane\Torvane Lumora\KX\<leaf>" for the Lumora edition, else
// "Software\Torvane\Lumora Vela\KX\<leaf>".
std::u16string EditionKeyPath(const std::string& edition, std::u16string_view leaf);

// The defaults with log level 2, overridden by what the key holds; the
// defaults alone when the key is missing. Never throws for registry content.
std::shared_ptr<LumoLogConfig> ReadLumoLogConfig(const std::string& edition);

// The nine words and the filter string; the trie follows from the string.
bool IsSameLogConfig(const LumoLogConfig& a, const LumoLogConfig& b);

// Creates the key when needed and sets uEnableLumoLogging; a failure is
// dropped.
void WriteLoggingEnableMask(const std::string& edition, uint32_t mask);

}  // namespace LumoLogManager
