#pragma once
// A small shelf for the tests: three members built with the real builder,
// the category 史 split over the first two (its works 漢書 then 後漢書), as a
// split import leaves it.
#include "shelf/shelf_edit.h"
#include "support/data_folder.h"

#include <gtest/gtest.h>

namespace vesk::test {

inline build::SourceCorpus FirstMember()
{
    return CorpusBuilder()
        .Category("經").Work("論語").Volume("學而", {"學而時習之", "有朋自遠方來"})
        .Category("史").Work("漢書").Volume("高帝紀", {"高祖沛豐邑中陽里人也", "學"})
        .Take();
}

inline build::SourceCorpus SecondMember()
{
    return CorpusBuilder()
        .Category("史").Work("後漢書").Volume("光武帝紀", {"世祖光武皇帝", "學而不思則罔"})
        .Take();
}

inline build::SourceCorpus ThirdMember()
{
    return CorpusBuilder()
        .Category("子").Work("孟子").Volume("梁惠王", {"孟子見梁惠王", "學問之道無他"}, 3)
        .Take();
}

class ShelfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeMarkedDataFolder(FirstMember(), dir / "one"));
        ASSERT_TRUE(MakeMarkedDataFolder(SecondMember(), dir / "two"));
        ASSERT_TRUE(MakeMarkedDataFolder(ThirdMember(), dir / "three"));
        std::string problem;
        ASSERT_TRUE(MakeShelf(dir.path(), {"one", "two", "three"}, problem)) << problem;
    }
    TempDir dir;
};

} // namespace vesk::test
