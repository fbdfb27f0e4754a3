// A program for the process tests. It writes its working folder and then each
// argument on a line of its own to the file named by FIXTURE_PROG_OUT, then
// exits with the code in FIXTURE_PROG_EXIT (default 0), or, when
// FIXTURE_PROG_HANG is set, waits until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* out = std::getenv("FIXTURE_PROG_OUT")) {
        if (FILE* f = std::fopen(out, "w")) {
            char cwd[4096];
            std::fprintf(f, "%s\n", ::getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    if (std::getenv("FIXTURE_PROG_HANG"))
        for (;;) ::pause();
    const char* code = std::getenv("FIXTURE_PROG_EXIT");
    return code ? std::atoi(code) : 0;
}
