// scribex: the command line that plays PowerPoint and the Office host for
// the PowerPoint module.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return scribex::run(scribex::parse(args));
    } catch (const scribex::UsageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return scribex::kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribex: %s\n", e.what());
        return scribex::kExitFailed;
    }
}
