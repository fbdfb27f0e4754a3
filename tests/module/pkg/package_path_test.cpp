/*
 * Runs two path functions over tables of inputs and expected results. NormalizePath turns a path
 * into an entry key, and ResolveReferenceAgainst takes such a key and a reference found in that
 * entry and gives the target.
 */
#include <gtest/gtest.h>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/package_path.h"

namespace {

struct PathCase {
    const char16_t* path;
    const char16_t* key;
};

TEST(NormalizePath, MakesEntryKeys) {
    // Surplus ".." steps stop at the root, so a/b/../../../c becomes c, and a path with nothing
    // left becomes "/". Text from "#" on is kept as it is, and "..a" is an ordinary name.
    const PathCase cases[] = {
        {u"/ppt/slides/", u"ppt/slides/"},
        {u"ppt//slides/./", u"ppt/slides/"},
        {u"a/./b/../c", u"a/c"},
        {u"../x", u"x"},
        {u"a/b#frag/x", u"a/b#frag/x"},
        {u"#top", u"#top"},
        {u".", u"/"},
        {u"//", u"/"},
        {u"/", u"/"},
        {u"_rels/.rels", u"_rels/.rels"},
        {u"a/..", u"/"},
        {u"a/b/../../../c", u"c"},
        {u"..a/b", u"..a/b"},
        {u"a/..#f", u"#f"},
        {u"/\u00fcber/./\U0001F600/../x", u"\u00fcber/x"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(pkg::NormalizePath(c.path), c.key) << pkg::CharConv::ToUtf8(c.path);
}

TEST(NormalizePath, KeepsLeadingSlashOnlyWhenAsked) {
    EXPECT_EQ(pkg::NormalizePath(u"/a/./b", true), u"/a/b");
    // The flag keeps a leading slash but does not add one.
    EXPECT_EQ(pkg::NormalizePath(u"a/b", true), u"a/b");
    EXPECT_THROW(pkg::NormalizePath(u""), pkg::PackageException);
}

TEST(ResolveReference, FollowsRelationshipRules) {
    // A relative reference starts in the key's directory: ../media/image1.png from ppt/slides
    // gives /ppt/media/image1.png. Results within the package gain a leading slash, while
    // references with a scheme or a leading "//" come back unchanged.
    const struct {
        const char16_t* key;
        const char16_t* reference;
        const char16_t* resolved;
    } cases[] = {
        {u"ppt/slides/slide1.xml", u"../media/image1.png", u"/ppt/media/image1.png"},
        {u"ppt/slides/slide1.xml", u"slide2.xml", u"/ppt/slides/slide2.xml"},
        {u"ppt/slides/slide1.xml", u"/docProps/app.xml", u"/docProps/app.xml"},
        {u"ppt/slides/slide1.xml", u"#frag", u"/ppt/slides/slide1.xml#frag"},
        {u"ppt/slides/slide1.xml", u"http://example.com/a", u"http://example.com/a"},
        {u"ppt/slides/slide1.xml", u"mailto:x@y", u"mailto:x@y"},
        {u"ppt/slides/slide1.xml", u"//server/share", u"//server/share"},
        {u"top.xml", u"media/a.png", u"/media/a.png"},
        {u"ppt/a.xml", u"../../../../etc/passwd", u"/etc/passwd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pkg::ResolveReferenceAgainst(c.key, c.reference), c.resolved) << pkg::CharConv::ToUtf8(c.reference);
}

}  // namespace
