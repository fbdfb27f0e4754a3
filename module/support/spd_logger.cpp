#include "support/spd_logger.h"

#include <stdexcept>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "win/files.h"
#include "win/unicode.h"

namespace LumoLogManager {

namespace {

// Whatever MaxFileSize says, a file holds at most 1 MiB before it rotates.
constexpr size_t kFileLimitMiB = 1;

spdlog::level::level_enum spd_level(uint32_t level) {
    return level <= 5 ? static_cast<spdlog::level::level_enum>(level) : spdlog::level::off;
}

}  // namespace

SPDLogger::SPDLogger(const std::string& path, std::shared_ptr<const LumoLogConfig> config)
    : config_(std::move(config)) {
    std::string file;
    if (!win::to_linux_path(win::to_utf16(path), file)) throw std::runtime_error("log path has no mapping");

    pool_ = std::make_shared<spdlog::details::thread_pool>(
        config_->queueSize, config_->workerThreads, [] {}, [] {});
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, kFileLimitMiB << 20,
                                                                       config_->rotatingFiles);
    sink->set_pattern("%^[%Y.%m.%d] [%H:%M:%S.%F] [%n:%l] [ProcessID:%P] [ThreadId:%t] %v%$");
    logger_ = std::make_shared<spdlog::async_logger>("LumoLogger", sink, pool_,
                                                     spdlog::async_overflow_policy::overrun_oldest);
    spdlog::drop("LumoLogger");
    spdlog::register_logger(logger_);

    logger_->set_level(spd_level(config_->logLevel));
    if (config_->flushPolicy == 2)
        logger_->flush_on(spd_level(config_->flushLogLevel));
    else
        spdlog::flush_every(std::chrono::seconds(config_->flushTimeout));
}

SPDLogger::~SPDLogger() {
    if (logger_) spdlog::drop(logger_->name());
    logger_.reset();
    // Joins the worker after it has written what is still queued.
    pool_.reset();
}

void SPDLogger::Log(uint32_t level, const std::string& message) {
    if (config_->filterRoot && !MatchLogFilter(*config_->filterRoot, message)) return;
    if (level > 5) return;
    logger_->log(spd_level(level), "{}", message);
}

void SPDLogger::Flush() { logger_->flush(); }

std::shared_ptr<LogManager::Logger> MakeSPDLogger(const std::string& path,
                                                  std::shared_ptr<const LumoLogConfig> config) {
    return std::make_shared<SPDLogger>(path, std::move(config));
}

}  // namespace LumoLogManager
