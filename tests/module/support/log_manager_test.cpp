/*
 * Drives the logging library and the add-in's own module log from registry values to the files
 * they write. The fixture makes the process look like PowerPoint and drops cached state, then each
 * test imports settings, initializes the LogManager directly or through a first log line, and
 * reads back the logger or the file. The LogManager is one shared instance with a worker behind
 * it, so it has to be reset before the file is read and between tests.
 */
#include "support/log_manager.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <windows.h>

#include "support/local_low_folder.h"
#include "support/lumo_process.h"
#include "support/module_log.h"
#include "support_test_support.h"

namespace {

using LumoLogManager::IsLoggingEnabledForProcess;
using LumoLogManager::LogManager;

// One process name with an enable mask, and whether that process may log under it.
struct ProcessCase {
    const char* name;
    uint32_t mask;
    bool logs;
};

class ProcessMask : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(ProcessMask, Decides) {
    EXPECT_EQ(IsLoggingEnabledForProcess(GetParam().name, GetParam().mask), GetParam().logs) << GetParam().name;
}

// Each known process has its own bit: 0x20 for POWERPNT, 0x10 for EXCEL, 0x80 for Lumora Minima.
// So EXCEL with 0x20 stays off. Names compare with case, which is why powerpnt fails, and a name
// without a bit stays off even with 0xffffffff.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessMask,
                         ::testing::Values(ProcessCase{"POWERPNT", 0x20, true}, ProcessCase{"EXCEL", 0x20, false},
                                           ProcessCase{"EXCEL", 0x10, true}, ProcessCase{"LumoraBroker", 0xff, false},
                                           ProcessCase{"powerpnt", 0x20, false},
                                           ProcessCase{"Lumora Minima", 0x80, true},
                                           ProcessCase{"Unknown", 0xffffffff, false}));

constexpr const char* kLogging = "[HKEY_CURRENT_USER\\Software\\Torvane\\Lumora Vela\\KX\\LumoLogging]\n";

// PowerPoint of the Vela edition (no install paths, folder without "microsoft").
class Logging : public ::testing::Test {
protected:
    // The registry and the image path come first, so that whatever is worked out again after the
    // cache resets sees this test's values. The LogManager lets go of its logger before the log
    // folder is removed, and each test starts without an old file.
    void SetUp() override {
        support_test::clear_product_keys();
        win::set_process_image_path(u"C:\\Office\\POWERPNT.EXE");
        LumoLogManager::ResetProcessCachesForTesting();
        LumoLogManager::ResetLocalLowFolderForTesting();
        ResetHostProductForTesting();
        LogManager::Instance().ResetForTesting();
        std::filesystem::remove_all(log_dir());
    }
    // Both logs outlive a test, because they are not members of the fixture. Leaving either would
    // hand its settings to the next test.
    void TearDown() override {
        LogManager::Instance().ResetForTesting();
        DeleteModuleLog();
    }
    static std::filesystem::path log_dir() {
        return support_test::scratch() / "state" / "Torvane" / "Lumora" / "KX" / "Vela" / "LumoLog";
    }
    // Ends logging as a side effect: after this call a test must initialize again before it logs
    // more. The file name is the process name, POWERPNT, followed by log.txt.
    static std::string log_text() {
        LogManager::Instance().ResetForTesting();  // joins the worker: everything queued is written
        return support_test::read_file(log_dir() / "POWERPNTlog.txt");
    }
    // Adds to the values already imported rather than replacing the key: a test that later sets
    // just the filter keeps its earlier enable mask.
    static void configure(const std::string& values) { support_test::import_reg(std::string(kLogging) + values); }
};

TEST_F(Logging, WritesTheInfoLineThroughSpdlogIntoTheProcessFile) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n");
    LogManager::Instance().Initialize();
    ASSERT_TRUE(LogManager::Instance().GetLogger());
    LogInfoLine("Scribex::DoConversion: Power Point to PDF conversion workflow has started.");
    LogInfoLine(u"Name: Präsentation ✓");
    LogManager::Instance().GetLogger()->Flush();
    std::string text = log_text();
    EXPECT_NE(text.find("[LumoLogger:info] [ProcessID:"), std::string::npos) << text;
    // The caller passes just the text after [ScbxPowerPoint]; the version, [msg] and [SCRIBEX]
    // fields are put in front by LogInfoLine.
    EXPECT_NE(text.find("] [Version:25.1.20937] [msg][SCRIBEX] [ScbxPowerPoint] Scribex::DoConversion: Power Point "
                        "to PDF conversion workflow has started.\n"),
              std::string::npos)
        << text;
    // The UTF-16 overload goes through a conversion, so characters outside ASCII show whether the
    // text survives it.
    EXPECT_NE(text.find("[ScbxPowerPoint] Name: Präsentation ✓\n"), std::string::npos) << text;
}

TEST_F(Logging, OffForOtherProcessesAndByLevel) {
    // 0x10 is EXCEL's bit, so this PowerPoint process gets no logger at all.
    configure("\"uEnableLumoLogging\"=dword:00000010\n");
    LogManager::Instance().Initialize();
    EXPECT_FALSE(LogManager::Instance().GetLogger());

    // LogLevel 3 is a lower limit: level 2 is dropped and 3 is written as a warning. Level 9 lies
    // above the limit but is no known level, so it is dropped as well.
    configure("\"uEnableLumoLogging\"=dword:00000020\n\"LogLevel\"=dword:00000003\n");
    LogManager::Instance().Initialize();
    LogManager::Instance().Log(2, "[a] info dropped by level");
    LogManager::Instance().Log(3, "[a] warning kept");
    LogManager::Instance().Log(9, "[a] unknown level dropped");
    std::string text = log_text();
    EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
    EXPECT_NE(text.find("[LumoLogger:warning]"), std::string::npos) << text;
}

// Initialize compares the configuration with the one in use and keeps the logger when nothing has
// changed, so calling it again costs no open file. A changed LogLevel gives a different logger.
TEST_F(Logging, UnchangedConfigurationKeepsTheLogger) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n\"MaxFileSize\"=dword:00000005\n");
    LogManager::Instance().Initialize();
    auto first = LogManager::Instance().GetLogger();
    ASSERT_TRUE(first);
    LogManager::Instance().Initialize();
    EXPECT_EQ(LogManager::Instance().GetLogger(), first);
    LogManager::SetLoggingEnabled(0x20);  // writes the same mask back
    EXPECT_EQ(LogManager::Instance().GetLogger(), first);

    configure("\"LogLevel\"=dword:00000001\n");
    LogManager::Instance().Initialize();
    EXPECT_NE(LogManager::Instance().GetLogger(), first);
}

// SetLoggingEnabled takes effect at once, with no Initialize in between. A mask that refuses this
// process drops the logger, yet a later mask that allows it must bring one back.
TEST_F(Logging, RefusedConfigurationDoesNotStopLoggingForGood) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n");
    LogManager::Instance().Initialize();
    ASSERT_TRUE(LogManager::Instance().GetLogger());
    LogManager::SetLoggingEnabled(0x10);
    EXPECT_FALSE(LogManager::Instance().GetLogger());
    LogManager::SetLoggingEnabled(0x20);
    EXPECT_TRUE(LogManager::Instance().GetLogger());
}

TEST_F(Logging, EmptyFilterKeepsLinesWithoutBrackets) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n\"LogFilteringStr\"=\"\"\n");
    LogManager::Instance().Initialize();
    LogManager::Instance().Log(2, "plain line");
    EXPECT_NE(log_text().find("plain line"), std::string::npos);

    // The logger was reset by log_text, so this Initialize builds a new one with the filter.
    // LogInfoLine supplies the [msg] field itself and passes; the bare line has no bracket and
    // does not.
    configure("\"LogFilteringStr\"=\"[msg]\"\n");
    LogManager::Instance().Initialize();
    LogInfoLine("kept by the filter");
    LogManager::Instance().Log(2, "plain dropped");
    std::string text = log_text();
    EXPECT_NE(text.find("kept by the filter"), std::string::npos) << text;
    EXPECT_EQ(text.find("plain dropped"), std::string::npos) << text;
}

// No Initialize call here: making the module log object is enough to start the LogManager.
TEST_F(Logging, ModuleLogSwitchesTheLibraryOnFromTheEnableMask) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n");
    EXPECT_NE(GetModuleLog(), nullptr);
    EXPECT_TRUE(LogManager::Instance().GetLogger());
}

// Each conversion's first line makes the log object, which reads the enable
// mask afresh; the export deletes it at its end.
TEST_F(Logging, FirstLineOfEachConversionReadsTheEnableMask) {
    configure("\"uEnableLumoLogging\"=dword:00000020\n");
    // Shows that importing the mask starts nothing by itself, so the logger below can come only
    // from the first line.
    ASSERT_FALSE(LogManager::Instance().GetLogger());
    LogInfoLine("first conversion");
    ASSERT_TRUE(LogManager::Instance().GetLogger());
    // Without this the second line would reuse the existing log object and never look at the
    // changed mask.
    DeleteModuleLog();

    configure("\"uEnableLumoLogging\"=dword:00000010\n");
    LogInfoLine(u"second conversion");
    EXPECT_FALSE(LogManager::Instance().GetLogger());
    std::string text = log_text();
    EXPECT_NE(text.find("first conversion"), std::string::npos) << text;
    EXPECT_EQ(text.find("second conversion"), std::string::npos) << text;
}

// The add-in's own log file: opened only with a log level, always
// folder\ScbxPowerPoint.log.
TEST_F(Logging, ModuleLogFile) {
    auto folder = support_test::scratch() / "modlog";
    std::filesystem::create_directories(folder);
    // The scratch folder is a path with forward slashes; the registry value needs the Windows form
    // on drive Z.
    std::string win_folder = "Z:" + folder.string();
    for (char& c : win_folder)
        if (c == '/') c = '\\';
    std::string escaped;
    // In .reg text a backslash inside a quoted string is written twice, so each one is doubled
    // before the import.
    for (char c : win_folder) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Torvane\\Lumora\\Scribex\\KX\\Global\\Settings]\n";

    for (const char* level : {"\"ScbxLogLevel\"=dword:00000000\n", ""}) {
        support_test::import_reg(key + level + "\"ScbxLogPath\"=\"" + escaped + "\"\n");
        CModuleLog* log = GetModuleLog();
        EXPECT_FALSE(log->enabled);
        EXPECT_EQ(log->file, nullptr);
        DeleteModuleLog();
        EXPECT_FALSE(std::filesystem::exists(folder / "ScbxPowerPoint.log"));
    }
    // The folder may be stored with or without a trailing backslash; both must lead to the same
    // file. The four backslashes in the source are two in the .reg text and one in the value.
    for (const std::string& path : {escaped, escaped + "\\\\"}) {
        support_test::import_reg(key + "\"ScbxLogLevel\"=dword:00000002\n\"ScbxLogPath\"=\"" + path + "\"\n");
        CModuleLog* log = GetModuleLog();
        EXPECT_TRUE(log->enabled);
        EXPECT_NE(log->file, nullptr);
        DeleteModuleLog();
        EXPECT_TRUE(std::filesystem::exists(folder / "ScbxPowerPoint.log")) << path;
        // Removed so that the second round has to create the file itself instead of finding the
        // first round's.
        std::filesystem::remove(folder / "ScbxPowerPoint.log");
    }
}

}  // namespace
