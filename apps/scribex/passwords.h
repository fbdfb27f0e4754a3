// Passwords for a conversion, read from a prompt or a file and kept only in
// memory; the memory is wiped when they are dropped.
#pragma once

#include <string>

namespace scribex {

struct Passwords {
    std::u16string open, permissions;
    ~Passwords();
    bool any() const { return !open.empty() || !permissions.empty(); }
};

// The first line of the file, without its line end. Throws UsageError with
// the reason (missing, unreadable, empty).
std::u16string read_password_file(const std::string& path, const char* which);
// Asks on the terminal without echo; throws UsageError when stdin is no
// terminal.
std::u16string prompt_password(const char* prompt);

}  // namespace scribex
