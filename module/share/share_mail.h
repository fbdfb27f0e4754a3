// The mail that carries a share's link: subject and body from the
// product's strings with the PDF's name put in, opened by the product's
// mail method (classic Outlook) or, with new Outlook and for the product's
// answers that have no message of their own, as the web mail's compose
// page with a mailto: link.
#pragma once

#include <string>

#include <comdef.h>
#include <windows.h>

struct ShareMailRecord {
    std::u16string displayName;
    std::u16string pdfPath;
    // Not owned; valid for the call.
    const char16_t* linkText = nullptr;
    IDispatchPtr stringsObject;
    HWND owner = nullptr;
    IDispatchPtr productObject;
};

// The web mail's compose page; its host is a reserved one (RFC 2606), so no
// share link ever leaves for a real service.
inline constexpr const char* kWebComposeAddress = "https://webmail.example/mail/deeplink/compose?mailtouri=";

void ComposeShareMail(const ShareMailRecord& record, bool mailFlag);
// Whether Outlook's preferences under its current version choose new Outlook.
bool IsNewOutlookEnabled();
// The compose page's address for the subject and body: the mailto: link,
// escaped once more as the value of the "mailtouri" parameter.
std::u16string BuildWebComposeUrl(const std::u16string& subject, const std::u16string& body);
