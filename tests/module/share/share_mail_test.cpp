#include "share/share_mail.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "share/uri_escape.h"
#include "share_fixture.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace share_test {
namespace {

std::string percent_decoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The compose address carries the mailto: link as one parameter value:
// decoded once it is the link, whose subject and body decode to the texts.
TEST(ShareMailUrl, NamesReachTheMailtoLinkUnchangedInMeaning) {
    const std::u16string names[] = {u"Q&A.pdf", u"what?.pdf",   u"#1 deck.pdf",        u"\"quoted\" 'deck'.pdf",
                                    u"%41.pdf", u"50% off.pdf", u"Übersicht 東京.pdf", u"a+b=c;d/e.pdf"};
    for (const std::u16string& name : names) {
        std::u16string subject = name + u" shared with you";
        std::u16string body = u"Here is the link to " + name + u":file:///x\nend";
        std::string url = win::to_utf8(BuildWebComposeUrl(subject, body));
        ASSERT_EQ(url.rfind(kWebComposeAddress, 0), 0u);
        std::string value = url.substr(std::string(kWebComposeAddress).size());
        EXPECT_EQ(value.find_first_of("&?#\" "), std::string::npos) << value;
        std::string mailto = percent_decoded(value);
        ASSERT_EQ(mailto.rfind("mailto:?subject=", 0), 0u) << mailto;
        size_t body_at = mailto.find("&body=");
        ASSERT_NE(body_at, std::string::npos) << mailto;
        // Nothing in the subject or body could be taken for the separator.
        EXPECT_EQ(mailto.find('&', body_at + 1), std::string::npos) << mailto;
        EXPECT_EQ(percent_decoded(mailto.substr(16, body_at - 16)), win::to_utf8(subject));
        EXPECT_EQ(percent_decoded(mailto.substr(body_at + 6)), win::to_utf8(body));
    }
    std::string url = win::to_utf8(BuildWebComposeUrl(u"%41 x", u"a\nb"));
    EXPECT_NE(url.find("mailto%3A%3Fsubject%3D%252541%2520x%26body%3Da%250Ab"), std::string::npos) << url;
}

TEST(ShareMailUrl, EscapeReportsTheRoomItNeeds) {
    size_t size = 0;
    EXPECT_EQ(EscapeUri("a b", 3, nullptr, &size, 0), kEscapeBufferTooSmall);
    EXPECT_EQ(size, 5u);
    char small[4] = {};
    size = sizeof small;
    EXPECT_EQ(EscapeUri("a b", 3, small, &size, 0), kEscapeBufferTooSmall);
    EXPECT_EQ(size, 5u);
    char room[8] = {};
    size = sizeof room;
    EXPECT_EQ(EscapeUri("a b", 3, room, &size, 0), kEscapeDone);
    EXPECT_EQ(std::string(room, size), "a%20b");
    EXPECT_EQ(EscapeUri("a", 1, room, nullptr, 0), kEscapeNoSize);
}

// The product object: strings by id, the mail method answering as told,
// message boxes recorded.
class FakeProduct : public win::DispatchObject<FakeProduct> {
public:
    static const win::DispatchTable<FakeProduct>& dispatch_table() {
        static const win::DispatchTable<FakeProduct> table{
            {u"String", 1, win::method([](FakeProduct&, long id) {
                 switch (id) {
                     case 33133:
                         return _bstr_t(u"%s shared with you");
                     case 33134:
                         return _bstr_t(u"Here is the link to %s:");
                     case 33143:
                         return _bstr_t(u"Recipients can view and comment.");
                     case 3361:
                         return _bstr_t(u"Lumora");
                     case 3087:
                         return _bstr_t(u"The mail could not be sent.");
                     default:
                         return _bstr_t(u"");
                 }
             })},
            {u"MessageBox", 27, win::method([](FakeProduct& p, win::DispatchCall& call) -> HRESULT {
                 p.boxes.push_back(call.get<std::u16string>(1));
                 call.set_result(_variant_t(1L));
                 return S_OK;
             })},
            {u"MailPdf", 50, win::method([](FakeProduct& p, win::DispatchCall& call) -> HRESULT {
                 p.mailed.push_back(call.get<std::u16string>(2));
                 call.set_out(3, _variant_t(p.code, VT_I4));
                 call.set_result(_variant_t(p.handled));
                 return S_OK;
             })},
        };
        return table;
    }
    bool handled = false;
    long code = 0;
    std::vector<std::u16string> boxes, mailed;
};

class ShareMail : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        // The shell hands web links to xdg-open: this one writes them down.
        std::filesystem::create_directories(folder_ / "bin");
        std::ofstream(folder_ / "bin/xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (folder_ / "opened").string() << "\"\n";
        std::filesystem::permissions(folder_ / "bin/xdg-open", std::filesystem::perms::owner_all);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", ((folder_ / "bin").string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        ShareTest::TearDown();
    }
    std::string opened() {
        for (int i = 0; i < 100 && !std::filesystem::exists(folder_ / "opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return read_file(folder_ / "opened");
    }
    void compose(FakeProduct* product) {
        ShareMailRecord record;
        record.displayName = u"Q&A %41.pdf";
        record.pdfPath = u"Z:\\tmp\\Q&A %41.pdf";
        record.linkText = u"file:///share/Q%26A.pdf";
        record.productObject = product;
        record.stringsObject = product;
        ComposeShareMail(record, false);
    }
    std::string path_;
};

TEST_F(ShareMail, ProductAnswersChooseBetweenDoneAMessageAndTheWebLink) {
    struct Case {
        bool handled;
        long code;
        bool box;
        bool web;
    } cases[] = {{true, 0, false, false},  {false, 1, false, false}, {false, 14, true, false},
                 {false, 16, false, true}, {false, -1, false, true}, {false, 3, false, true}};
    for (const Case& c : cases) {
        std::filesystem::remove(folder_ / "opened");
        FakeProduct* product = new FakeProduct;
        product->handled = c.handled;
        product->code = c.code;
        compose(product);
        ASSERT_EQ(product->mailed.size(), 1u);
        EXPECT_EQ(product->mailed[0],
                  u"Here is the link to Q&A %41.pdf:file:///share/Q%26A.pdf\nRecipients can view and comment.");
        EXPECT_EQ(product->boxes.size(), c.box ? 1u : 0u) << c.code;
        if (c.web) {
            EXPECT_NE(opened().find("mailtouri=mailto%3A%3Fsubject%3DQ%2526A%2520%252541.pdf"), std::string::npos)
                << c.code;
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder_ / "opened")) << c.code;
        }
        product->Release();
    }
}

TEST_F(ShareMail, NewOutlookGoesStraightToTheWebLink) {
    import_reg(
        "[HKEY_CLASSES_ROOT\\Outlook.Application\\CurVer]\n@=\"Outlook.Application.16\"\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\16.0\\Outlook\\Preferences]\n"
        "\"UseNewOutlook\"=dword:00000001\n");
    EXPECT_TRUE(IsNewOutlookEnabled());
    FakeProduct* product = new FakeProduct;
    compose(product);
    EXPECT_TRUE(product->mailed.empty());
    EXPECT_NE(opened().find("https://webmail.example/"), std::string::npos);
    product->Release();

    import_reg(
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\16.0\\Outlook\\Preferences]\n"
        "\"UseNewOutlook\"=dword:00000000\n");
    EXPECT_FALSE(IsNewOutlookEnabled());
}

}  // namespace
}  // namespace share_test
