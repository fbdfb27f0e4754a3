#include "state_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace product {

std::string state_folder() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/scribex";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/scribex";
}

bool append_json_line(const std::string& name, const nlohmann::json& record) {
    std::error_code ec;
    std::filesystem::create_directories(state_folder(), ec);
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // One write with O_APPEND keeps lines whole when two processes append.
    int fd = ::open((state_folder() + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok;
}

double now_seconds() {
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace product
