// The module's log front: information lines in the product's fixed format
// into the logging library, and the module log object that reads the
// add-in's log settings and switches the library on for this process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class CModuleLog {
public:
    CModuleLog();
    ~CModuleLog();
    CModuleLog(const CModuleLog&) = delete;
    CModuleLog& operator=(const CModuleLog&) = delete;

    FILE* file = nullptr;
    bool enabled = false;
    std::mutex mutex;
    uint32_t logLevel = 0;  // ScbxLogLevel
};

// The process-wide module log, made on the first call after start-up or
// after DeleteModuleLog.
CModuleLog* GetModuleLog();
void DeleteModuleLog();

// Formats with fmt (the five arguments fill "{}" fields in order) and hands
// the text to the logging library; no formatting at all when logging is
// off. A format that does not fit its arguments drops the line.
void LogLine(uint32_t level, std::string_view format, std::string_view a1, std::string_view a2, std::string_view a3,
             std::string_view a4, std::string_view a5);

// "[Version:25.1.20937] [msg][SCRIBEX] [ScbxPowerPoint] <text>" at level 2.
void LogInfoLine(const char* text);
void LogInfoLine(const std::string& text);
void LogInfoLine(std::u16string_view text);

// "Lumora" or "Vela", as the logging library decides it, cached apart.
std::string GetHostProduct();
void ResetHostProductForTesting();
