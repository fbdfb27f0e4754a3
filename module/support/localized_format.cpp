#include "support/localized_format.h"

#include "win/unicode.h"

LocalizedArg::LocalizedArg(const _bstr_t& text)
    : value_(text.length() ? std::u16string(static_cast<const WCHAR*>(text), text.length()) : std::u16string()) {}

std::u16string LocalizedArg::as_number() const {
    if (const long* n = std::get_if<long>(&value_)) return win::to_utf16(std::to_string(*n));
    return std::get<std::u16string>(value_);
}

std::u16string LocalizedArg::as_text() const {
    if (const std::u16string* s = std::get_if<std::u16string>(&value_)) return *s;
    return win::to_utf16(std::to_string(std::get<long>(value_)));
}

std::u16string FillLocalizedString(const std::u16string& text, std::initializer_list<LocalizedArg> args) {
    std::u16string out;
    out.reserve(text.size());
    const LocalizedArg* next = args.begin();
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        std::u16string_view rest(text.data() + i + 1, text.size() - i - 1);
        size_t length = 0;  // of the placeholder after the %
        bool number = false;
        if (rest.front() == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        if (rest.front() == u'd') {
            length = 1;
            number = true;
        } else if (rest.front() == u's') {
            length = 1;
        } else if (rest.size() >= 2 && rest[0] == u'l' && rest[1] == u's') {
            length = 2;
        }
        if (length == 0 || next == args.end()) {
            out.append(text, i, 1 + length);
            i += 1 + length;
            continue;
        }
        out += number ? next->as_number() : next->as_text();
        ++next;
        i += 1 + length;
    }
    return out;
}
