#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using toolbox::OwnedRegion;

TEST(OwnedRegionTest, MakesAnEmptyRegionOrAdoptsOne)
{
    OwnedRegion made;
    ASSERT_TRUE(made);
    EXPECT_TRUE(EmptyRgn(made.get()));

    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 10, 10);
    OwnedRegion adopted(rgn);
    EXPECT_EQ(adopted.get(), rgn);
    EXPECT_FALSE(EmptyRgn(adopted.get()));
}

TEST(OwnedRegionTest, ANullRegionIsSafeEverywhere)
{
    OwnedRegion none(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.release(), nullptr);
    OwnedRegion moved(std::move(none));
    EXPECT_FALSE(moved);
    OwnedRegion target;
    target = std::move(moved); // disposes of the region target held
    EXPECT_FALSE(target);
} // and the destructors dispose of nothing

TEST(OwnedRegionTest, ReleaseAndMovesHandOverTheOnlyOwnership)
{
    OwnedRegion first;
    RgnHandle rgn = first.get();
    OwnedRegion second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), rgn);

    OwnedRegion third;
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), rgn);

    RgnHandle released = third.release();
    EXPECT_EQ(released, rgn);
    EXPECT_FALSE(third);
    DisposeRgn(released); // the caller's now; a second dispose by third would fault under the sanitizers
}

} // namespace
