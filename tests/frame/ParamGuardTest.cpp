#include "frame/ParamGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "FakeInData.h"

namespace tessaroon {
namespace {

using testing::FakeInData;
using Log = std::vector<std::string>;

TEST(ParamGuard, ChecksInOnceWhenTheScopeEnds) {
    FakeInData fake;
    {
        ParamGuard guard(fake.in(), 7);
        EXPECT_TRUE(guard.checkedOut());
        EXPECT_EQ(guard.error(), PF_Err_NONE);
        EXPECT_EQ(guard.index(), 7);
        EXPECT_EQ(fake.log, Log{"out 7"});
    }
    EXPECT_EQ(fake.log, (Log{"out 7", "in 7"}));
}

TEST(ParamGuard, ChecksOutAtTheInDataTime) {
    FakeInData fake;
    { ParamGuard guard(fake.in(), 3); }
    EXPECT_EQ(fake.checkoutTimes, (std::vector<A_long>{12, 2, 30}));
}

TEST(ParamGuard, ARefusedCheckoutIsNeverCheckedIn) {
    FakeInData fake;
    fake.refuse[4] = 1234;
    {
        ParamGuard guard(fake.in(), 4);
        EXPECT_FALSE(guard.checkedOut());
        EXPECT_EQ(guard.error(), 1234);
    }
    EXPECT_EQ(fake.log, Log{"out 4"});
}

TEST(ParamGuard, WithoutCheckoutCallbacksNothingIsCheckedOut) {
    FakeInData fake;
    fake.in()->inter.checkout_param = nullptr;
    {
        ParamGuard guard(fake.in(), 4);
        EXPECT_FALSE(guard.checkedOut());
        EXPECT_EQ(guard.error(), PF_Err_BAD_CALLBACK_PARAM);
    }
    ParamGuard none(nullptr, 4);
    EXPECT_FALSE(none.checkedOut());
    EXPECT_EQ(none.error(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(fake.log.empty());
}

TEST(ParamGuard, GuardsEndInReverseOrderAlsoWhenAnExceptionPasses) {
    FakeInData fake;
    fake.refuse[2] = 9;
    EXPECT_THROW(
        {
            ParamGuard a(fake.in(), 1);
            ParamGuard b(fake.in(), 2);
            ParamGuard c(fake.in(), 3);
            throw std::runtime_error("render failed");
        },
        std::runtime_error);
    EXPECT_EQ(fake.log, (Log{"out 1", "out 2", "out 3", "in 3", "in 1"}));
}

TEST(ParamGuard, ACheckoutThatThrowsLeavesOnlyTheEarlierOnesToCheckIn) {
    FakeInData fake;
    fake.throwOnCheckout.insert(3);
    EXPECT_THROW(
        {
            ParamGuard a(fake.in(), 1);
            ParamGuard b(fake.in(), 2);
            ParamGuard c(fake.in(), 3);
        },
        std::runtime_error);
    EXPECT_EQ(fake.log, (Log{"out 1", "out 2", "out 3", "in 2", "in 1"}));
}

TEST(ParamGuard, ACheckinThatThrowsIsContainedAndTheOthersStillCheckIn) {
    FakeInData fake;
    fake.throwOnCheckin.insert(2);
    EXPECT_NO_THROW({
        ParamGuard a(fake.in(), 1);
        ParamGuard b(fake.in(), 2);
        ParamGuard c(fake.in(), 3);
    });
    // While another exception unwinds, too: no termination, the first one arrives.
    EXPECT_THROW(
        {
            ParamGuard a(fake.in(), 1);
            ParamGuard b(fake.in(), 2);
            throw std::logic_error("first");
        },
        std::logic_error);
    EXPECT_EQ(fake.log, (Log{"out 1", "out 2", "out 3", "in 3", "in 2", "in 1", "out 1",
                             "out 2", "in 2", "in 1"}));
}

TEST(ParamGuard, ValuesComeOnlyFromACheckedOutDefinition) {
    PF_ParamDef slider{};
    slider.u.fs_d.value = 0.1;  // narrowed, not rounded some other way
    PF_ParamDef popup{};
    popup.u.pd.value = 9;
    PF_ParamDef ticked{};
    ticked.u.bd.value = 1;
    PF_ParamDef layer{};
    A_char pixel = 0;
    layer.u.ld.world.data = &pixel;

    FakeInData fake;
    fake.values = {{1, slider}, {2, popup}, {3, ticked}, {4, layer}, {5, PF_ParamDef{}}};
    ParamGuard s(fake.in(), 1), p(fake.in(), 2), t(fake.in(), 3), l(fake.in(), 4),
        empty(fake.in(), 5);
    EXPECT_EQ(s.floatValue(), static_cast<float>(0.1));
    EXPECT_EQ(p.popupValue(), 9);
    EXPECT_TRUE(t.ticked());
    EXPECT_TRUE(l.layerHasPixels());
    EXPECT_FALSE(empty.ticked());
    EXPECT_FALSE(empty.layerHasPixels());

    fake.refuse = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
    ParamGuard rs(fake.in(), 1), rp(fake.in(), 2), rt(fake.in(), 3), rl(fake.in(), 4);
    EXPECT_EQ(rs.floatValue(), 0.0f);
    EXPECT_EQ(rp.popupValue(), 0);
    EXPECT_FALSE(rt.ticked());
    EXPECT_FALSE(rl.layerHasPixels());
}

}  // namespace
}  // namespace tessaroon
