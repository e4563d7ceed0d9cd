// A plain OpenEXR writer: one uncompressed scanline per chunk, float
// channels. Small enough to read against the file format's description, and
// it keeps the data window, which tinyexr's writer cannot.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>

#include "cli/common/ToolError.h"
#include "cli/image/compact/CompactFormats.h"

namespace tessaroon::cli {

namespace {

constexpr int32_t kFloatChannel = 2;

class Bytes {
public:
    void U8(uint8_t v) { data_.push_back(char(v)); }
    void I32(int32_t v) { Raw(&v, 4); }  // the format is little-endian, as is x86
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void Text(const std::string& s) { Raw(s.c_str(), s.size() + 1); }
    void Raw(const void* p, size_t n) {
        // Not vector::insert: GCC 12 misreports that as overflowing here.
        const size_t at = data_.size();
        data_.resize(at + n);
        std::memcpy(data_.data() + at, p, n);
    }
    void Attribute(const std::string& name, const std::string& type, const Bytes& value) {
        Text(name);
        Text(type);
        I32(int32_t(value.data_.size()));
        Raw(value.data_.data(), value.data_.size());
    }
    const std::vector<char>& data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    std::vector<char> data_;
};

Bytes Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Bytes b;
    for (int32_t v : {x0, y0, x1, y1}) b.I32(v);
    return b;
}

}  // namespace

void WriteExr(const PixelImage& image, const std::string& path, const std::string& displayPath) {
    const ImageHeader& h = image.header;
    // Readers take the channel list as sorted by name and expect each
    // scanline's channels in that order.
    std::vector<int> order(size_t(h.channels()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::strcmp(h.channelNames[size_t(a)].c_str(), h.channelNames[size_t(b)].c_str()) < 0;
    });

    Bytes channels;
    for (int c : order) {
        channels.Text(h.channelNames[size_t(c)]);
        channels.I32(kFloatChannel);
        channels.I32(0);  // pLinear and three reserved bytes
        channels.I32(1);  // x sampling
        channels.I32(1);  // y sampling
    }
    channels.U8(0);
    Bytes one, unit, centre;
    one.U8(0);  // compression: none; line order: increasing y
    unit.F32(1.0f);
    centre.F32(0.0f);
    centre.F32(0.0f);
    // In 64 bits, then stored: the codec has checked that the window fits.
    const Bytes window = Box(h.originX, h.originY, int32_t(int64_t(h.originX) + h.width - 1),
                             int32_t(int64_t(h.originY) + h.height - 1));

    Bytes file;
    file.I32(20000630);  // magic number
    file.I32(2);         // version 2, single-part scanline
    file.Attribute("channels", "chlist", channels);
    file.Attribute("compression", "compression", one);
    file.Attribute("dataWindow", "box2i", window);
    file.Attribute("displayWindow", "box2i", window);
    file.Attribute("lineOrder", "lineOrder", one);
    file.Attribute("pixelAspectRatio", "float", unit);
    file.Attribute("screenWindowCenter", "v2f", centre);
    file.Attribute("screenWindowWidth", "float", unit);
    for (const auto& [name, value] : h.text) {
        Bytes text;
        text.Raw(value.data(), value.size());
        file.Attribute(name, "string", text);
    }
    file.U8(0);

    const size_t channelCount = order.size();
    const size_t lineBytes = size_t(h.width) * channelCount * 4;
    const size_t tableEnd = file.size() + size_t(h.height) * 8;
    for (int y = 0; y < h.height; ++y) file.U64(tableEnd + size_t(y) * (8 + lineBytes));
    const SampleScale from = TraitsOf(h.kind).file;
    WithSamples(image, [&](const auto& samples) {
        for (int y = 0; y < h.height; ++y) {
            file.I32(int32_t(int64_t(h.originY) + y));
            file.I32(int32_t(lineBytes));
            for (int c : order) {
                for (int x = 0; x < h.width; ++x) {
                    const size_t i = (size_t(y) * size_t(h.width) + size_t(x)) * channelCount + size_t(c);
                    file.F32(Rescale(float(samples[i]), from, kFloatScale));
                }
            }
        }
    });

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data().data(), std::streamsize(file.size()));
    out.close();
    if (!out) throw ToolError(kExitOutput, "cannot write " + displayPath + ": the file could not be written");
}

}  // namespace tessaroon::cli
