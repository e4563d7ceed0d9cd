// The PiPL file the build writes beside the module, decoded property by property.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : bytes_(b) {}
    uint32_t U8() { return bytes_.at(pos_++); }
    uint32_t U16() { return U8() | (U8() << 8); }
    uint32_t U32() { return U16() | (U16() << 16); }
    // Codes are stored as the little-endian integer of the code.
    std::string Code() {
        const uint32_t v = U32();
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    std::vector<uint8_t> Bytes(size_t n) {
        std::vector<uint8_t> out(bytes_.begin() + long(pos_), bytes_.begin() + long(pos_ + n));
        pos_ += n;
        return out;
    }
    size_t pos() const { return pos_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

struct Property {
    std::string key;
    std::vector<uint8_t> data;  // padded to a multiple of 4
    uint32_t length;
};

std::vector<uint8_t> Padded(std::vector<uint8_t> v) {
    while (v.size() % 4 != 0) v.push_back(0);
    return v;
}

std::vector<uint8_t> Pascal(const std::string& s) {
    std::vector<uint8_t> v{uint8_t(s.size())};
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
    return Padded(v);
}

std::vector<uint8_t> Le32(uint32_t x) {
    return {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
}

std::vector<uint8_t> TwoLe16(uint16_t a, uint16_t b) {
    return {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)};
}

TEST(PiplFile, DecodesToTheTwelvePropertiesInOrder) {
    std::ifstream in(TESSAROON_PIPL_PATH, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << TESSAROON_PIPL_PATH;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 294u);
    // The reversed vendor code really is stored reversed.
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 14), "MIB8");

    Reader r(bytes);
    EXPECT_EQ(r.U16(), 1u);
    EXPECT_EQ(r.U32(), 0u);
    ASSERT_EQ(r.U32(), 12u);
    std::vector<Property> props;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(r.Code(), "8BIM") << "property " << i;
        Property p;
        p.key = r.Code();
        EXPECT_EQ(r.U32(), 0u) << p.key;
        p.length = r.U32();
        p.data = r.Bytes((p.length + 3) / 4 * 4);
        props.push_back(p);
    }
    EXPECT_EQ(r.pos(), bytes.size());

    const std::string kind = "eFKT";
    const struct {
        const char* key;
        uint32_t length;
        std::vector<uint8_t> data;
    } expected[] = {
        {"kind", 4, {uint8_t(kind[3]), uint8_t(kind[2]), uint8_t(kind[1]), uint8_t(kind[0])}},
        {"name", 12, Pascal("Tessaroon")},
        {"catg", 16, Pascal("Blur & Sharpen")},
        {"8664", 12, Padded({'E', 'f', 'f', 'e', 'c', 't', 'M', 'a', 'i', 'n', 0})},
        {"ePVR", 4, TwoLe16(2, 0)},
        {"eSVR", 4, TwoLe16(13, 29)},
        {"eVER", 4, Le32(0x8061E)},
        {"eINF", 2, {0, 0, 0, 0}},
        {"eGLO", 4, Le32(0x06000404)},
        {"eGL2", 4, Le32(0x0A001400)},
        {"eMNA", 20, Pascal("KORVEL_Tessaroon")},
        {"aeFL", 4, Le32(0)},
    };
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(props[i].key, expected[i].key) << "property " << i;
        EXPECT_EQ(props[i].length, expected[i].length) << expected[i].key;
        EXPECT_EQ(props[i].data, expected[i].data) << expected[i].key;
    }
}

}  // namespace
