/*
 * Checks that Package resolves a relationship target against the folder of its source part, that
 * relative gives a target leading back to the same part, and that rels_name places a part's .rels
 * file in a _rels folder beside it.
 */
#include <gtest/gtest.h>

#include "powerpoint/model/package.h"

using powerpoint::model::Package;

TEST(PackagePaths, ResolveAndRelativeAreInverse) {
    struct Case {
        const char* source;
        const char* target;
        const char* part;
    } cases[] = {
        {"/ppt/slides/slide1.xml", "../slideLayouts/slideLayout2.xml", "/ppt/slideLayouts/slideLayout2.xml"},
        {"/ppt/presentation.xml", "slides/slide3.xml", "/ppt/slides/slide3.xml"},
        {"/", "ppt/presentation.xml", "/ppt/presentation.xml"},
        {"/ppt/slides/slide1.xml", "../../docProps/x.xml", "/docProps/x.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/media/image1.png", "/ppt/media/image1.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Package::resolve(c.source, c.target), c.part) << c.target;
        // Only the resolved part is compared, because relative may spell a target differently from
        // the table, as with the absolute /ppt/media/image1.png.
        EXPECT_EQ(Package::resolve(c.source, Package::relative(c.source, c.part)), c.part) << c.part;
    }
    // Climbing above the root stays at the root rather than escaping it.
    EXPECT_EQ(Package::resolve("/ppt/slides/slide1.xml", "../../../../etc/passwd"), "/etc/passwd");
    EXPECT_EQ(Package::rels_name("/ppt/slides/slide1.xml"), "/ppt/slides/_rels/slide1.xml.rels");
    EXPECT_EQ(Package::rels_name("/"), "/_rels/.rels");
}
