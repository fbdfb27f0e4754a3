// The two exception classes of the package library. Every failure of the
// library reaches its callers as one of these, with an English message.
#pragma once

#include <exception>
#include <string>

namespace pkg {

class PackageException : public std::exception {
public:
    // The text must outlive the exception (a literal).
    explicit PackageException(const char* static_text) : static_text_(static_text) {}
    explicit PackageException(std::string text) : text_(std::move(text)) {}

    const char* what() const noexcept override { return static_text_ ? static_text_ : text_.c_str(); }

private:
    const char* static_text_ = nullptr;
    std::string text_;
};

// Failures of the file layer and of reading the archive's records.
class PackageIOException : public PackageException {
public:
    using PackageException::PackageException;
};

}  // namespace pkg
