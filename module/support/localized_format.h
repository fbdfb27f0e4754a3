// Filling a localized text's placeholders. The texts come from outside the
// module, so they are never handed to printf as formats: a text with more
// placeholders than arguments, or with a %n, must not read or write memory
// it was not given.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>

#include <comdef.h>

// One argument: a number for %d, a text for %s and %ls.
class LocalizedArg {
public:
    LocalizedArg(long number) : value_(number) {}
    LocalizedArg(int number) : value_(long(number)) {}
    LocalizedArg(std::u16string text) : value_(std::move(text)) {}
    LocalizedArg(const char16_t* text) : value_(std::u16string(text ? text : u"")) {}
    LocalizedArg(const _bstr_t& text);

    // The argument as the placeholder shows it: a number in signed decimal,
    // a text as it is.
    std::u16string as_number() const;
    std::u16string as_text() const;

private:
    std::variant<long, std::u16string> value_;
};

// Replaces %d, %s and %ls in order with the arguments; "%%" is one "%".
// A placeholder without an argument stays as it is, extra arguments are
// ignored, and every other "%" sequence is kept literally.
std::u16string FillLocalizedString(const std::u16string& text, std::initializer_list<LocalizedArg> args);
