// The logging library's logger over spdlog: an asynchronous logger with one
// worker over a bounded queue that drops the oldest message when full, into
// a rotating file.
#pragma once

#include <memory>
#include <string>

#include "support/log_manager.h"

namespace spdlog {
class async_logger;
namespace details {
class thread_pool;
}
}  // namespace spdlog

namespace LumoLogManager {

class SPDLogger : public LogManager::Logger {
public:
    // path: the UTF-8 Windows path of the log file. Throws when the file
    // cannot be opened.
    SPDLogger(const std::string& path, std::shared_ptr<const LumoLogConfig> config);
    ~SPDLogger() override;

    void Log(uint32_t level, const std::string& message) override;
    void Flush() override;

private:
    // The pool outlives the logger: spdlog's logger only watches it.
    std::shared_ptr<spdlog::details::thread_pool> pool_;
    std::shared_ptr<spdlog::async_logger> logger_;
    std::shared_ptr<const LumoLogConfig> config_;
};

std::shared_ptr<LogManager::Logger> MakeSPDLogger(const std::string& path, std::shared_ptr<const LumoLogConfig> config);

}  // namespace LumoLogManager
