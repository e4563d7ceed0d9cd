// Looking parameters up and checking values against their declarations,
// on a declared list with the same shapes as the effect's.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/common/ToolError.h"
#include "cli/params/ParamCatalog.h"
#include "cli/params/ParamValues.h"

namespace tessaroon::cli {
namespace {

host::ParamState Declared(const char* name, PF_ParamType type, PF_ParamUIFlags ui = 0) {
    host::ParamState p;
    std::strncpy(p.def.name, name, sizeof(p.def.name) - 1);
    p.def.param_type = type;
    p.def.ui_flags = ui;
    return p;
}

host::ParamState Float(const char* name, float lo, float hi, double dflt, short precision) {
    host::ParamState p = Declared(name, PF_Param_FLOAT_SLIDER);
    p.def.u.fs_d.valid_min = lo;
    p.def.u.fs_d.valid_max = hi;
    p.def.u.fs_d.slider_min = lo;
    p.def.u.fs_d.slider_max = hi / 2;
    p.def.u.fs_d.dephault = dflt;
    p.def.u.fs_d.precision = precision;
    return p;
}

host::ParamState Popup(const char* name, const char* choices, short count, PF_ParamUIFlags ui = 0) {
    host::ParamState p = Declared(name, PF_Param_POPUP, ui);
    p.choices = choices;
    p.def.u.pd.num_choices = count;
    p.def.u.pd.dephault = 1;
    return p;
}

std::vector<ParamInfo> Catalog() {
    std::deque<host::ParamState> d;
    d.push_back(Declared("Source", PF_Param_LAYER));
    d.push_back(Declared("Motion Vectors Layer", PF_Param_LAYER));
    d.push_back(Float("Blur Multiplier", 0.0f, 10.0f, 0.5, 2));
    host::ParamState samples = Declared("Min Blur Samples", PF_Param_SLIDER, PF_PUI_INVISIBLE);
    samples.def.u.sd.valid_min = 2;
    samples.def.u.sd.valid_max = 64;
    samples.def.u.sd.dephault = 4;
    d.push_back(samples);
    d.push_back(Popup("Output Mode", "Final Render|View Depth Slices", 2, PF_PUI_INVISIBLE));
    d.push_back(Popup("Depth Ordering Precision", "256|1,024|4,096", 3));
    d.push_back(Declared("Invert Depth", PF_Param_CHECKBOX));
    d.push_back(Declared("Depth Channel Settings", PF_Param_GROUP_START));
    d.push_back(Popup("Output Mode", "Final Render|Raw Vectors|Adjusted Depth", 3));
    d.push_back(Float("Tiny Range", 0.1f, 0.3f, 0.2, 3));
    return DescribeParams(d);
}

TEST(ParamCatalog, DescribesTheDeclarations) {
    const std::vector<ParamInfo> c = Catalog();
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[2].kind, ParamKind::FloatSlider);
    EXPECT_EQ(c[2].validMax, 10.0);
    EXPECT_EQ(c[2].sliderMax, 5.0);
    EXPECT_EQ(c[2].precision, 2);
    EXPECT_EQ(c[3].kind, ParamKind::IntSlider);
    EXPECT_TRUE(c[3].hidden);
    EXPECT_EQ(c[5].choices, (std::vector<std::string>{"256", "1,024", "4,096"}));
    EXPECT_EQ(c[7].kind, ParamKind::GroupStart);
    EXPECT_EQ(ValueText(c[2], 0.5), "0.50");
    EXPECT_EQ(ValueText(c[8], 2), "2 \"Raw Vectors\"");
    EXPECT_EQ(ValueText(c[6], 1), "on");
    EXPECT_EQ(RangeText(0.0, 1000.0, 1), "0 to 1000");
    EXPECT_EQ(RangeText(0.1, 0.25, 3), "0.1 to 0.25");
}

TEST(ParamCatalog, FindsByIndexNameOrCase) {
    const std::vector<ParamInfo> c = Catalog();
    struct Case {
        const char* key;
        int index;
    } const cases[] = {{"2", 2}, {"Blur Multiplier", 2}, {"blur multiplier", 2}, {"8", 8},
                       {"4", 4}, {"Min Blur Samples", 3}, {"Motion Vectors Layer", 1}};
    for (const Case& k : cases) EXPECT_EQ(FindParam(c, k.key).index, k.index) << k.key;
}

TEST(ParamCatalog, RefusesUnknownAndSharedKeysSayingWhy) {
    const std::vector<ParamInfo> c = Catalog();
    struct Case {
        const char* key;
        const char* message;
    } const cases[] = {
        {"Blur Multplier", "did you mean \"Blur Multiplier\"?"},
        {"Nothing Like It At All", "the effect has no parameter \"Nothing Like It At All\""},
        {"0", "parameter 0 is the source layer"},
        {"10", "there is no parameter 10"},
        {"Source", "the effect has no parameter \"Source\""},
        // A hidden and a visible control share the name: neither is taken silently.
        {"Output Mode", "more than one parameter is named \"Output Mode\": 4 (hidden), 8; give the index"},
        {"output mode", "more than one parameter is named \"output mode\": 4 (hidden), 8"},
    };
    for (const Case& k : cases) {
        try {
            FindParam(c, k.key);
            ADD_FAILURE() << "found " << k.key;
        } catch (const ToolError& e) {
            EXPECT_EQ(e.exitCode(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

TEST(ParamValues, ParsesValuesOfEveryKind) {
    const std::vector<ParamInfo> c = Catalog();
    struct Case {
        const char* assignment;
        int index;
        double floatValue;
        A_long intValue;
    } const cases[] = {
        {"Blur Multiplier=1.0", 2, 1.0, 0},
        {"Blur Multiplier=10", 2, 10.0, 0},
        {"2=+0.25", 2, 0.25, 0},
        {"Blur Multiplier=1e-3", 2, 0.001, 0},
        {"Min Blur Samples=64", 3, 0.0, 64},
        {"Depth Ordering Precision=1,024", 5, 0.0, 2},  // choice text first
        {"Depth Ordering Precision=3", 5, 0.0, 3},      // then choice number
        {"Output Mode=raw vectors", 8, 0.0, 2},
        {"Output Mode=Adjusted Depth", 8, 0.0, 3},
        {"4=View Depth Slices", 4, 0.0, 2},
        {"Invert Depth=on", 6, 0.0, 1},
        {"Invert Depth=OFF", 6, 0.0, 0},
        {"Invert Depth=true", 6, 0.0, 1},
        {"Tiny Range=0.1", 9, 0.1, 0},  // the bound is 0.1f, a shade above 0.1
        {"Tiny Range=0.3", 9, 0.3, 0},
    };
    for (const Case& k : cases) {
        const ParamSetting s = ParseSetting(c, k.assignment);
        EXPECT_EQ(s.index, k.index) << k.assignment;
        EXPECT_EQ(s.floatValue, k.floatValue) << k.assignment;
        EXPECT_EQ(s.intValue, k.intValue) << k.assignment;
    }
    EXPECT_EQ(ParseSetting(c, "Motion Vectors Layer=mv.%04d.exr").layerPath, "mv.%04d.exr");
}

TEST(ParamValues, RefusesValuesNamingTheParameterAndWhatItTakes) {
    const std::vector<ParamInfo> c = Catalog();
    struct Case {
        const char* assignment;
        const char* message;
    } const cases[] = {
        {"Blur Multiplier=12", "\"Blur Multiplier\" takes values from 0 to 10; 12 is out of range"},
        {"Blur Multiplier=-0.01", "takes values from 0 to 10"},
        {"Blur Multiplier=fast", "\"Blur Multiplier\" takes a number from 0 to 10, not \"fast\""},
        {"Blur Multiplier=nan", "takes a number"},
        {"Blur Multiplier=inf", "takes a number"},
        {"Blur Multiplier=", "takes a number"},
        {"Blur Multiplier=+-1", "takes a number"},
        {"Min Blur Samples=+-3", "takes a whole number"},
        {"Min Blur Samples=1", "\"Min Blur Samples\" takes values from 2 to 64; 1 is out of range"},
        {"Min Blur Samples=4.5", "takes a whole number from 2 to 64"},
        {"Output Mode=Cubic", "\"Output Mode\" has no choice \"Cubic\"; its choices are 1 \"Final Render\", 2 \"Raw Vectors\", 3 \"Adjusted Depth\""},
        {"Output Mode=4", "has no choice \"4\""},
        // Both controls named so take it: neither is chosen silently.
        {"Output Mode=2", "more than one parameter is named \"Output Mode\": 4 (hidden), 8; give the index"},
        {"Output Mode=0", "has no choice \"0\""},
        {"Depth Ordering Precision=1024", "has no choice \"1024\""},
        {"Invert Depth=maybe", "\"Invert Depth\" is a checkbox: give on or off"},
        {"Depth Channel Settings=1", "is a group heading and holds no value"},
        {"Tiny Range=0.09", "takes values from 0.1 to 0.3"},
        {"Blur Multiplier", "--set takes NAME=VALUE"},
        {"=3", "--set takes NAME=VALUE"},
        {"Motion Vectors Layer=", "needs an image file"},
    };
    for (const Case& k : cases) {
        try {
            ParseSetting(c, k.assignment);
            ADD_FAILURE() << "accepted " << k.assignment;
        } catch (const ToolError& e) {
            EXPECT_EQ(e.exitCode(), kExitUsage) << k.assignment;
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos)
                << k.assignment << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace tessaroon::cli
