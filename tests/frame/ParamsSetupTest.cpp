#include "frame/ParamsSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tessaroon {
namespace {

TEST(ParamsSetup, NamesAreCutToThirtyOneBytesAndAlwaysTerminated) {
    const std::string exact(31, 'x');
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"Depth Perception (Tolerance %)", "Depth Perception (Tolerance %)"},
        {exact, exact},
        {exact + "y", exact},
        {std::string(80, 'z'), std::string(31, 'z')},
    };
    for (const auto& c : cases) {
        A_char dest[32];
        std::memset(dest, 0x7F, sizeof(dest));
        CopyParamName(dest, c.name.c_str());
        EXPECT_EQ(std::string(dest), c.stored) << c.name;
        // The rest of the field is zero, so stored definitions compare bytewise.
        for (size_t i = c.stored.size(); i < sizeof(dest); ++i) {
            EXPECT_EQ(dest[i], 0) << c.name << " byte " << i;
        }
    }
}

TEST(ParamsSetup, ALongNameInADefinitionIsCut) {
    const ParamSpec entry = FloatParam("An Overly Long Control Name For The Panel", 0, 1, 0, 1,
                                      0.25, 2);
    const PF_ParamDef def = MakeParamDef(40, entry);
    EXPECT_STREQ(def.name, "An Overly Long Control Name For");
    EXPECT_EQ(def.id, 40);
}

TEST(ParamsSetup, DefinitionsCarryOnlyWhatTheirTypeUses) {
    const PF_ParamDef fs = MakeParamDef(3, kParamTable[2]);
    EXPECT_EQ(fs.u.fs_d.value, fs.u.fs_d.dephault);
    EXPECT_EQ(fs.u.fs_d.phase, 0.0);
    EXPECT_EQ(fs.u.fs_d.display_flags, 0);
    EXPECT_EQ(fs.u.fs_d.fs_flags, 0u);
    EXPECT_EQ(fs.u.fs_d.curve_tolerance, 0.0f);
    EXPECT_EQ(fs.u.fs_d.value_desc[0], '\0');

    const PF_ParamDef box = MakeParamDef(16, kParamTable[15]);
    ASSERT_NE(box.u.bd.nameptr, nullptr);
    EXPECT_STREQ(box.u.bd.nameptr, "");

    const PF_ParamDef slider = MakeParamDef(9, kParamTable[8]);
    EXPECT_EQ(slider.u.sd.value, slider.u.sd.dephault);
    EXPECT_EQ(slider.u.sd.value_str[0], '\0');
    EXPECT_EQ(slider.u.sd.value_desc[0], '\0');
}

TEST(ParamsSetup, EveryPopupDeclaresAsManyChoicesAsItsListHolds) {
    for (const ParamSpec& entry : kParamTable) {
        if (entry.type != PF_Param_POPUP) continue;
        EXPECT_EQ(CountChoices(entry.choices), entry.numChoices) << entry.name;
        EXPECT_GE(entry.dephault, 1) << entry.name;
        EXPECT_LE(entry.dephault, entry.numChoices) << entry.name;
    }
    EXPECT_EQ(CountChoices("one"), 1);
    EXPECT_EQ(CountChoices("a|b|c"), 3);
    EXPECT_EQ(CountChoices(nullptr), 0);
}

}  // namespace
}  // namespace tessaroon
