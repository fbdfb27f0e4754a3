#include "support/log_manager.h"

#include <spdlog/spdlog.h>

#include "support/local_low_folder.h"
#include "support/lumo_process.h"
#include "support/spd_logger.h"

namespace LumoLogManager {

LogManager& LogManager::Instance() {
    static LogManager* manager = [] {
        // Never destroyed: log calls may come from other statics' destructors.
        auto* m = new LogManager();
        m->Initialize();
        return m;
    }();
    return *manager;
}

std::shared_ptr<LogManager::Logger> LogManager::GetLogger() {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_ ? logger_ : nullptr;
}

void LogManager::Log(uint32_t level, const std::string& message) {
    if (auto logger = GetLogger()) logger->Log(level, message);
}

void LogManager::SetLoggingEnabled(uint32_t mask) {
    WriteLoggingEnableMask(GetCachedEditionName(), mask);
    Instance().Initialize();
}

std::shared_ptr<LumoLogConfig> LogManager::ReadConfig() { return ReadLumoLogConfig(GetCachedEditionName()); }

std::string LogManager::GetLogFilePath(const std::string& process_name) {
    std::string folder = GetLocalLowFolder();
    if (folder.empty()) return {};
    return folder + "\\Torvane\\Lumora\\" + "KX" + "\\" + GetCachedEditionName() + "\\LumoLog\\" + process_name +
           "log.txt";
}

void LogManager::drop_logger() {
    if (logger_) {
        logger_.reset();
        spdlog::shutdown();
    }
    enabled_ = false;
}

void LogManager::Initialize() {
    std::shared_ptr<LumoLogConfig> next;
    try {
        next = ReadConfig();
    } catch (...) {
        return;
    }

    std::lock_guard<std::mutex> lock(mutex_);
    // config_ is what the registry held when the running state was built;
    // the logger's own limits are applied to its sink, never written back,
    // so an unchanged registry compares equal here.
    if (config_ && IsSameLogConfig(*config_, *next)) return;
    drop_logger();
    if (next->enableMask == 0) {
        config_ = next;
        return;
    }
    // A configuration that does not end in a running logger is not kept:
    // the next Initialize tries again, whatever it was compared with.
    config_.reset();
    try {
        std::string process = GetCachedProcessName();
        if (!IsLoggingEnabledForProcess(process, next->enableMask)) return;
        std::string path = GetLogFilePath(process);
        if (path.empty()) return;
        auto built = std::make_shared<LumoLogConfig>(*next);
        built->filterRoot = BuildLogFilter(built->filter);
        logger_ = MakeSPDLogger(path, built);
        enabled_ = true;
        config_ = next;
    } catch (...) {
        drop_logger();
    }
}

void LogManager::ResetForTesting() {
    std::lock_guard<std::mutex> lock(mutex_);
    drop_logger();
    config_.reset();
}

}  // namespace LumoLogManager
