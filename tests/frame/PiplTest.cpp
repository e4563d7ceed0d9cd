// The compile-time PiPL agrees with the identity. The generated file itself is
// decoded property by property in the integration tests.
#include "frame/Pipl.h"

#include <gtest/gtest.h>

namespace tessaroon {
namespace {

TEST(Pipl, SizeFollowsTheIdentity) {
    EXPECT_EQ(pipl::kPiplSize, 294u);
    EXPECT_EQ(pipl::PascalLength("Tessaroon"), 12u);
    EXPECT_EQ(pipl::PascalLength("Blur & Sharpen"), 16u);
    EXPECT_EQ(pipl::CStringLength("EffectMain"), 12u);
    EXPECT_EQ(pipl::PascalLength("KORVEL_Tessaroon"), 20u);
}

TEST(Pipl, VersionPackingFollowsTheHostRule) {
    EXPECT_EQ(PackVersion(1, 0, 0, kStageRelease, 30), 0x8061Eu);
    EXPECT_EQ(PackVersion(2, 1, 3, kStageBeta, 5), (2u << 19) | (1u << 15) | (3u << 11) |
                                                       (2u << 9) | 5u);
}

}  // namespace
}  // namespace tessaroon
