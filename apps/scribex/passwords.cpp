#include "passwords.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "command_line.h"
#include "win/unicode.h"

namespace scribex {

namespace {

void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

void wipe(std::u16string& s) {
    volatile char16_t* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

Passwords::~Passwords() {
    wipe(open);
    wipe(permissions);
}

std::u16string read_password_file(const std::string& path, const char* which) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("scribex convert: cannot read the " + std::string(which) + " password file " + path);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty())
        throw UsageError("scribex convert: the " + std::string(which) + " password file " + path + " is empty");
    std::u16string password = win::to_utf16(line);
    wipe(line);
    return password;
}

std::u16string prompt_password(const char* prompt) {
    if (!isatty(STDIN_FILENO))
        throw UsageError("scribex convert: --ask-passwords needs a terminal; give the passwords in files instead");
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fprintf(stderr, "\n");
    std::u16string password = win::to_utf16(line);
    wipe(line);
    return password;
}

}  // namespace scribex
