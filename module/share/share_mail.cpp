#include "share/share_mail.h"

#include <shellapi.h>

#include "share/registry_text.h"
#include "share/uri_escape.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/registry_helpers.h"
#include "win/unicode.h"

namespace {

constexpr DISPID kMailMethod = 50;
constexpr int kSubjectId = 33133;
constexpr int kBodyOpeningId = 33134;
constexpr int kClosingWithMailFlag = 33135;
constexpr int kClosingWithoutMailFlag = 33143;
constexpr int kErrorCaptionId = 3361;
constexpr UINT kErrorBoxFlags = 48;

// The product's answers that have a message; code 1 (the user let the mail
// go) has none and ends the composition, every other code opens the web
// compose page.
struct MailAnswer {
    long code;
    int message;
};
constexpr MailAnswer kMailAnswers[] = {{0, 3063},  {8, 3085},  {9, 3086},  {10, 3084}, {11, 3066},
                                       {12, 3067}, {13, 3068}, {14, 3087}, {15, 3069}, {17, 3074},
                                       {18, 3082}, {19, 3076}, {21, 3065}, {24, 3073}, {25, 3075}};
constexpr long kMailLetGo = 1;

std::u16string text_of(IDispatch* strings, int id) {
    _bstr_t text;
    GetLocalizedString(strings, text, id);
    return text.length() ? std::u16string(static_cast<const char16_t*>(text)) : std::u16string();
}

std::u16string replace_all(std::u16string text, const std::u16string& from, const std::u16string& to) {
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string doubled_percent(std::string escaped) {
    std::string out;
    for (char c : escaped) out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

void open_web_compose(const std::u16string& subject, const std::u16string& body) {
    std::u16string url = BuildWebComposeUrl(subject, body);
    ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// True when the composition goes on with the web compose page.
bool answer_needs_web(const ShareMailRecord& record, long code) {
    if (code == kMailLetGo) return false;
    for (const MailAnswer& a : kMailAnswers) {
        if (a.code != code) continue;
        _bstr_t text, caption;
        GetLocalizedString(record.stringsObject, text, a.message);
        GetLocalizedString(record.stringsObject, caption, kErrorCaptionId);
        if (text.length()) ShowProductMessageBox(record.productObject, record.owner, text, caption, kErrorBoxFlags);
        return false;
    }
    return true;
}

}  // namespace

std::u16string BuildWebComposeUrl(const std::u16string& subject, const std::u16string& body) {
    std::string url = kWebComposeAddress;
    EscapeUriToString("mailto:?subject=", url);
    std::string escaped;
    EscapeUriToString(win::to_utf8(subject), escaped);
    url += doubled_percent(escaped);
    EscapeUriToString("&body=", url);
    escaped.clear();
    EscapeUriToString(win::to_utf8(body), escaped);
    url += doubled_percent(escaped);
    return win::to_utf16(url);
}

bool IsNewOutlookEnabled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Outlook.Application\\CurVer", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::u16string current;
    bool read = ReadRegistryString(key, nullptr, 260, current);
    RegCloseKey(key);
    if (!read || current.empty()) return false;
    size_t dot = current.find_last_of(u'.');
    std::u16string version = (dot == std::u16string::npos ? current : current.substr(dot + 1)) + u".0";
    std::u16string preferences = u"Software\\Microsoft\\Office\\" + version + u"\\Outlook\\Preferences";
    DWORD value = 0;
    return ReadRegistryDword(HKEY_CURRENT_USER, preferences.c_str(), u"UseNewOutlook", value) && value == 1;
}

void ComposeShareMail(const ShareMailRecord& record, bool mailFlag) {
    if (!record.stringsObject || !record.productObject) return;
    try {
        std::u16string link = record.linkText ? record.linkText : u"";
        std::u16string subject = replace_all(text_of(record.stringsObject, kSubjectId), u"%s", record.displayName);
        std::u16string body = replace_all(text_of(record.stringsObject, kBodyOpeningId), u"%s", record.displayName) +
                              link + u"\n" +
                              text_of(record.stringsObject, mailFlag ? kClosingWithMailFlag : kClosingWithoutMailFlag);
        if (!IsNewOutlookEnabled()) {
            LONG code = 0;
            _variant_t out;
            out.vt = VT_I4 | VT_BYREF;
            out.plVal = &code;
            _variant_t handled = product_server::Invoke(
                record.productObject, kMailMethod, DISPATCH_METHOD,
                {_variant_t(_bstr_t(record.pdfPath.c_str())), _variant_t(_bstr_t(subject.c_str())),
                 _variant_t(_bstr_t(body.c_str())), out});
            if (handled.vt == VT_BOOL && handled.boolVal != VARIANT_FALSE) return;
            if (!answer_needs_web(record, code)) return;
        }
        open_web_compose(subject, body);
    } catch (...) {
    }
}
