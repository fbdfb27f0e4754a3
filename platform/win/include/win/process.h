// Processes: child processes started by ShellExecute, their handles and exit
// codes, the current process, the image path and the debugger output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/base.h"
#include "win/errors.h"

#define STILL_ACTIVE 259
#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

extern "C" {
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
DWORD WINAPI GetProcessId(HANDLE Process);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
// The process's command line: the image path set for the process, then the
// real arguments, each quoted so that CommandLineToArgvW gives them back.
LPWSTR WINAPI GetCommandLineW();
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
}

namespace win {

// The Windows path the process reports as its image (see set_process_image_path).
std::u16string process_image_path();

// Starts a Linux program with the given arguments (argv[0] is the program
// path) in the given folder (empty: the current one). On success returns 0
// and a process handle in *process; otherwise an errno value.
int spawn_process(const std::string& program, const std::vector<std::string>& argv, const std::string& folder,
                  HANDLE* process);

// The Windows path of the image a process handle stands for: the current
// process's image path for GetCurrentProcess() or a handle to it, the
// program's path for a child (*current false). False for a handle that is
// not a process.
bool image_path_of_process(HANDLE process, std::u16string& path, bool& current);

// Splits a command-line tail into arguments as the Microsoft C runtime does:
// blanks separate, double quotes group, 2n backslashes before a quote make n
// backslashes and the quote groups, 2n+1 make n and a literal quote, and ""
// inside a quoted group is a literal quote.
std::vector<std::u16string> split_command_line(std::u16string_view text);

// One argument quoted for split_command_line: unchanged when it needs no quotes.
std::u16string quote_argument(std::u16string_view argument);

}  // namespace win
