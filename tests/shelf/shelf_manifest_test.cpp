// The shelf manifest: what is written reads back the same, and anything else
// is refused with the line that is wrong.
#include "shelf/shelf_manifest.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ShelfManifest, WrittenManifestReadsBack)
{
    ShelfManifest manifest;
    manifest.members = {{"3f09c2d4a1b87e65", "canon-1"}, {"0123456789abcdef", "canon.2_juan"}};
    const std::string bytes = FormatShelfManifest(manifest);
    EXPECT_EQ(bytes, "vesk shelf 1\nmember 3f09c2d4a1b87e65 canon-1\nmember 0123456789abcdef canon.2_juan\n");
    ShelfManifest read;
    std::string problem;
    ASSERT_TRUE(ParseShelfManifest(bytes, read, problem)) << problem;
    EXPECT_EQ(read.members, manifest.members);
}

TEST(ShelfManifest, DamagedManifestsAreRefusedNamingTheLine)
{
    const std::string id = "3f09c2d4a1b87e65";
    const struct {
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"", "line 1: not a shelf manifest"},
        {"vesk shelf 2\nmember " + id + " a\n", "line 1: not a shelf manifest"},
        {"vesk shelf 1\n", "the manifest lists no member"},
        {"vesk shelf 1\nmember " + id + " a", "line 2: the last line has no line end (a manifest cut short)"},
        {"vesk shelf 1\nmember 3F09C2D4A1B87E65 a\n", "line 2: a member line needs a generation id"},
        {"vesk shelf 1\nmember " + id + "\n", "line 2: a member line needs a generation id"},
        {"vesk shelf 1\nmember " + id + " ../elsewhere\n", "line 2: \"../elsewhere\" is not a member folder name"},
        {"vesk shelf 1\nmember " + id + " two words\n", "line 2: \"two words\" is not a member folder name"},
        {"vesk shelf 1\nmember " + id + " kav.dir\n", "line 2: \"kav.dir\" is not a member folder name"},
        {"vesk shelf 1\nmember " + id + " a\nmember " + id + " a\n", "line 3: member \"a\" listed twice"},
        {"vesk shelf 1\nmember " + id + " a\n\nmember " + id + " b\n", "line 3: an empty line inside"},
        {"vesk shelf 1\nmembers " + id + " a\n", "line 2: unknown line"},
    };
    for (const auto& c : cases) {
        ShelfManifest manifest;
        std::string problem;
        EXPECT_FALSE(ParseShelfManifest(c.bytes, manifest, problem)) << c.bytes;
        EXPECT_TRUE(problem.starts_with(c.problem)) << c.bytes << " -> " << problem;
    }
}

TEST(ShelfManifest, MemberCountIsBounded)
{
    std::string bytes = "vesk shelf 1\n";
    for (std::size_t i = 0; i <= kShelfMaxMembers; ++i)
        bytes += "member 0123456789abcdef m" + std::to_string(i) + "\n";
    ShelfManifest manifest;
    std::string problem;
    EXPECT_FALSE(ParseShelfManifest(bytes, manifest, problem));
    EXPECT_NE(problem.find("more than 255 members"), std::string::npos) << problem;
}

} // namespace
} // namespace vesk
