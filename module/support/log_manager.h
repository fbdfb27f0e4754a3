// The logging library of the product's processes: one rotating log file per
// process under the user's LocalLow folder, off unless the per-user
// configuration names the current process.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "support/lumo_log_config.h"

namespace LumoLogManager {

class LogManager {
public:
    class Logger {
    public:
        virtual ~Logger() = default;
        // Levels 0 trace .. 5 critical; other levels are dropped.
        virtual void Log(uint32_t level, const std::string& message) = 0;
        virtual void Flush() = 0;
    };

    // The process's manager; the first call configures it.
    static LogManager& Instance();

    // Empty unless logging is on.
    std::shared_ptr<Logger> GetLogger();
    void Log(uint32_t level, const std::string& message);

    // Stores the mask in the configuration and configures the library again.
    static void SetLoggingEnabled(uint32_t mask);

    // Reads the configuration and rebuilds the logger when it changed.
    void Initialize();
    static std::shared_ptr<LumoLogConfig> ReadConfig();
    // <LocalLow>\Torvane\Lumora\KX\<edition>\LumoLog\<process>log.txt, UTF-8;
    // empty when the LocalLow folder is unknown.
    static std::string GetLogFilePath(const std::string& process_name);

    // Drops the logger and the configuration and shuts spdlog's registry down,
    // so the next Initialize starts from nothing.
    void ResetForTesting();

private:
    LogManager() = default;
    void drop_logger();

    std::mutex mutex_;
    std::shared_ptr<Logger> logger_;
    bool enabled_ = false;
    std::shared_ptr<LumoLogConfig> config_;
};

}  // namespace LumoLogManager
