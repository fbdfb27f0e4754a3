#include <gtest/gtest.h>

#include "pkg/package_exception.h"
#include "pkg/package_path.h"

namespace {

struct PathCase {
    const char* path;
    const char* key;
};

TEST(NormalizePath, MakesEntryKeys) {
    const PathCase cases[] = {
        {"/ppt/slides/", "ppt/slides/"}, {"ppt//slides/./", "ppt/slides/"}, {"a/./b/../c", "a/c"},
        {"../x", "x"},                   {"a/b#frag/x", "a/b#frag/x"},     {"#top", "#top"},
        {".", "/"},                      {"//", "/"},                      {"/", "/"},
        {"_rels/.rels", "_rels/.rels"},  {"a/..", "/"},                    {"a/b/../../../c", "c"},
        {"..a/b", "..a/b"},              {"a/..#f", "#f"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(pkg::NormalizePath(c.path), c.key) << c.path;
}

TEST(NormalizePath, KeepsLeadingSlashOnlyWhenAsked) {
    EXPECT_EQ(pkg::NormalizePath("/a/./b", true), "/a/b");
    EXPECT_EQ(pkg::NormalizePath("a/b", true), "a/b");
    EXPECT_THROW(pkg::NormalizePath(""), pkg::PackageException);
}

TEST(ResolveReference, FollowsRelationshipRules) {
    const struct {
        const char* key;
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"ppt/slides/slide1.xml", "../media/image1.png", "/ppt/media/image1.png"},
        {"ppt/slides/slide1.xml", "slide2.xml", "/ppt/slides/slide2.xml"},
        {"ppt/slides/slide1.xml", "/docProps/app.xml", "/docProps/app.xml"},
        {"ppt/slides/slide1.xml", "#frag", "/ppt/slides/slide1.xml#frag"},
        {"ppt/slides/slide1.xml", "http://example.com/a", "http://example.com/a"},
        {"ppt/slides/slide1.xml", "mailto:x@y", "mailto:x@y"},
        {"ppt/slides/slide1.xml", "//server/share", "//server/share"},
        {"top.xml", "media/a.png", "/media/a.png"},
        {"ppt/a.xml", "../../../../etc/passwd", "/etc/passwd"},
    };
    for (const auto& c : cases) EXPECT_EQ(pkg::ResolveReferenceAgainst(c.key, c.reference), c.resolved) << c.reference;
}

}  // namespace
