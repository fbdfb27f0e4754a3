// The document language: every row of the LCID table against ICU's own
// LCID mapping, and the catalog's Lang from PowerPoint's install language.
#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "document_pass_fakes.h"
#include "powerpoint/om/host.h"
#include "presentation/presentation_doc.h"
#include "presentation_test_support.h"

namespace {

using namespace presentation_test;

// Splits a tag into lower-case parts and stops at "@", which drops ICU's keywords: "zh_Hans_CN"
// gives "zh", "hans", "cn". The result starts with one empty string, so index 0 exists even for an
// empty tag.
std::vector<std::string> subtags(const std::string& tag, char separator) {
    std::vector<std::string> out(1);
    for (char c : tag) {
        if (c == separator || c == '@') {
            if (c == '@') break;
            out.emplace_back();
            continue;
        }
        out.back() += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Looks at the first character as well as the length, because a four-character variant such as
// "1996" begins with a digit and is no script.
bool is_script(const std::string& s) { return s.size() == 4 && std::isalpha(static_cast<unsigned char>(s[0])); }

// The tag's language, and its script and region where it gives them, must
// be those of ICU's locale with its likely subtags: "ES" stands for
// es_Latn_ES, "ZH-HANS" for zh_Hans_CN.
void expect_agrees_with_icu(int lcid, const std::string& tag, const std::string& locale) {
    std::vector<std::string> ours = subtags(tag, '-');
    std::vector<std::string> icu = subtags(locale, '_');
    std::string icuScript, icuRegion;
    // Whatever is not a script counts as the region, and a later part overwrites an earlier one.
    for (size_t i = 1; i < icu.size(); ++i) (is_script(icu[i]) ? icuScript : icuRegion) = icu[i];
    EXPECT_EQ(ours[0], icu[0]) << "LCID " << lcid << ": " << tag << " against ICU's " << locale;
    // Walks our parts, not ICU's, so a part that the tag leaves out is not held against it: "ES"
    // is compared by language alone.
    for (size_t i = 1; i < ours.size(); ++i) {
        const std::string& expected = is_script(ours[i]) ? icuScript : icuRegion;
        EXPECT_EQ(ours[i], expected) << "LCID " << lcid << ": " << tag << " against ICU's " << locale;
    }
}

// Tries each LCID from 1 to 65535. Those without a tag are skipped, so a lost row would go
// unnoticed but for the count at the end; adding or removing a row means changing that number.
TEST(LanguageTable, EveryRowIsTheLanguageWindowsMeans) {
    int rows = 0;
    for (int lcid = 1; lcid < 0x10000; ++lcid) {
        std::string tag = LanguageTagForLcid(lcid);
        if (tag.empty()) continue;
        ++rows;
        char locale[100] = {};
        char maximized[100] = {};
        // ICU's own LCID mapping, with the likely subtags a locale such as
        // zh_CN leaves out.
        UErrorCode status = U_ZERO_ERROR;
        // ICU functions return at once when the status they are given already holds a failure, so
        // one check after the second call covers both.
        uloc_getLocaleForLCID(uint32_t(lcid), locale, sizeof locale, &status);
        uloc_addLikelySubtags(locale, maximized, sizeof maximized, &status);
        ASSERT_FALSE(U_FAILURE(status)) << "LCID " << lcid;
        expect_agrees_with_icu(lcid, tag, maximized);
    }
    EXPECT_EQ(rows, 167);
}

TEST(LanguageTable, RegisteredSubtagsWhereWindowsOwnNamesAreNot) {
    const std::pair<int, const char*> rows[] = {{1070, "HSB"},   {1072, "ST"},     {1083, "SE"},
                                                {2108, "GA-IE"}, {9225, "EN-029"}, {9228, "FR-CD"}};
    for (auto [lcid, tag] : rows) EXPECT_STREQ(LanguageTagForLcid(lcid), tag) << lcid;
    for (int lcid : {0, 1085, 1111, 1112, 1114, 1119, 9999, 20491}) EXPECT_STREQ(LanguageTagForLcid(lcid), "") << lcid;
}

class DocumentLanguageTest : public LoadedPresentationTest {
protected:
    // The document object goes first because it holds a pointer to the conversion. The PDF is
    // closed here too, since a failed assertion can leave the test with one open.
    void TearDown() override {
        doc_.reset();
        if (s_) close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }
    CScribex* s_ = nullptr;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(DocumentLanguageTest, LangComesFromTheInstallLanguage) {
    s_ = &start_conversion("basic");
    doc_ = std::make_unique<CPresentationDoc>();
    doc_->owner = s_;
    doc_->options = &s_->options;
    // Two LCIDs may share a tag, as 1034 and 3082 do. An LCID without a row, such as 1085 or 9999,
    // still gets a Lang entry, holding an empty string.
    const std::pair<long, const char16_t*> cases[] = {
        {1033, u"EN-US"}, {3082, u"ES"}, {1034, u"ES"}, {7180, u"FR"}, {1085, u""}, {9999, u""},
    };
    for (auto [lcid, tag] : cases) {
        SCOPED_TRACE(lcid);
        // A new PDF for each row, so that the Lang read back was written by this call and not by
        // the one before.
        s_->pdDoc = new_pdf(1);
        powerpoint::om::host_settings().language_id = lcid;
        EXPECT_EQ(doc_->WriteLanguage(), 0);
        CosObj lang = dict_entry(catalog_of(s_->pdDoc), "Lang");
        ASSERT_FALSE(is_null(lang));
        EXPECT_EQ(pdf_text(lang), tag);
        close_pdf(*s_);
    }
    // Language 0 differs from an unknown one: the call succeeds but leaves the catalog without any
    // Lang entry.
    s_->pdDoc = new_pdf(1);
    powerpoint::om::host_settings().language_id = 0;
    EXPECT_EQ(doc_->WriteLanguage(), 0);
    EXPECT_TRUE(is_null(dict_entry(catalog_of(s_->pdDoc), "Lang")));
}

}  // namespace
