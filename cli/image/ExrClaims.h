// What an OpenEXR file's headers claim, checked against the file's size
// before any decoder reads them: a damaged or hostile header can claim
// attributes, channels or pixels that would make a reader allocate gigabytes
// for a file of a few hundred bytes. The pixels a part claims must fit in
// the file at the best ratio its compression can reach (stated below).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/ToolError.h"

namespace tessaroon::cli {

// Stored bytes a compression can decode from one byte of file, at best:
// deflate tops out near 1032:1 (zip, zips, piz's Huffman runs stay below
// it), pxr24 packs floats into three bytes before deflate, RLE doubles a run
// of up to 128, B44A keeps 3 bytes of a flat 4x4 block, and DWA keeps one
// deflated value of a flat 8x8 block. Unknown ones get the largest.
inline uint64_t ExrCompressionRatio(uint8_t compression) {
    switch (compression) {
        case 0: return 1;        // none
        case 1: return 64;       // rle
        case 2:                  // zips
        case 3:                  // zip
        case 4: return 1100;     // piz
        case 5: return 1400;     // pxr24
        case 6:                  // b44
        case 7: return 11;       // b44a
        default: return 70000;   // dwaa, dwab and newer ones
    }
}

namespace exr_claims {

class HeaderBytes {
public:
    HeaderBytes(std::vector<char> bytes, const std::string& path)
        : bytes_(std::move(bytes)), path_(path) {}

    [[noreturn]] void Refuse(const std::string& why) const {
        throw ToolError(kExitInput, "cannot read " + path_ + ": its header " + why);
    }
    bool AtEnd() const { return at_ >= bytes_.size(); }
    uint8_t Peek() const {
        if (AtEnd()) Refuse("ends early");
        return uint8_t(bytes_[at_]);
    }
    uint8_t Byte() {
        if (AtEnd()) Refuse("ends early");
        return uint8_t(bytes_[at_++]);
    }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
        return int32_t(v);
    }
    std::string Name(size_t longest) {
        std::string s;
        for (char c = char(Byte()); c != '\0'; c = char(Byte())) {
            if (s.size() == longest) Refuse("holds a name longer than " + std::to_string(longest));
            s += c;
        }
        return s;
    }
    // An attribute's value: no longer than what is left of the file.
    size_t Value(int32_t size, const std::string& name) {
        if (size < 0 || uint64_t(size) > bytes_.size() - at_) {
            Refuse("claims " + std::to_string(size) + " bytes for the attribute '" + name +
                   "', more than the file holds");
        }
        const size_t start = at_;
        at_ += size_t(size);
        return start;
    }
    const char* At(size_t offset) const { return bytes_.data() + offset; }
    int32_t IntAt(size_t offset) const {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes_[offset + size_t(i)])) << (8 * i);
        return int32_t(v);
    }

private:
    std::vector<char> bytes_;
    std::string path_;
    size_t at_ = 0;
};

// Bytes per stored sample of the channel list's channels, summed.
inline uint64_t ChannelBytes(const HeaderBytes& h, size_t start, int32_t size) {
    uint64_t bytes = 0;
    size_t at = start;
    const size_t end = start + size_t(size);
    while (at < end && *h.At(at) != '\0') {
        const void* zero = std::memchr(h.At(at), 0, end - at);
        if (zero == nullptr) h.Refuse("holds a damaged channel list");
        at = size_t(static_cast<const char*>(zero) - h.At(0)) + 1;
        if (end - at < 16) h.Refuse("holds a damaged channel list");
        bytes += h.IntAt(at) == 1 ? 2 : 4;  // half, else uint or float
        at += 16;
    }
    return bytes;
}

}  // namespace exr_claims

// Throws ToolError (input) naming the file and the claim it cannot hold.
// Files that are not OpenEXR pass untouched.
inline void CheckExrClaims(const std::string& path, uint64_t fileSize) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    if (!in.read(magic, sizeof(magic)) || std::memcmp(magic, "\x76\x2f\x31\x01", 4) != 0) return;
    const uint32_t flags = uint32_t(uint8_t(magic[5])) | uint32_t(uint8_t(magic[6])) << 8 |
                           uint32_t(uint8_t(magic[7])) << 16;
    const bool multipart = (flags & 0x10) != 0;
    const size_t longest = (flags & 0x4) != 0 ? 255 : 31;
    // Headers are small; a megabyte of them is plenty for any real file.
    const uint64_t headerBytes = std::min<uint64_t>(fileSize > 8 ? fileSize - 8 : 0, 1u << 20);
    std::vector<char> bytes(size_t(headerBytes), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    exr_claims::HeaderBytes h(std::move(bytes), path);
    for (;;) {
        uint64_t sampleBytes = 0;
        int64_t width = 0, height = 0;
        uint8_t compression = 0;
        for (std::string name = h.Name(longest); !name.empty(); name = h.Name(longest)) {
            const std::string type = h.Name(longest);
            const int32_t size = h.Int();
            const size_t value = h.Value(size, name);
            if (name == "channels" && type == "chlist") {
                sampleBytes = exr_claims::ChannelBytes(h, value, size);
            } else if (name == "compression" && size >= 1) {
                compression = uint8_t(*h.At(value));
            } else if (name == "dataWindow" && type == "box2i" && size == 16) {
                width = int64_t(h.IntAt(value + 8)) - h.IntAt(value) + 1;
                height = int64_t(h.IntAt(value + 12)) - h.IntAt(value + 4) + 1;
            }
        }
        if (width > 0 && height > 0 && sampleBytes > 0) {
            // In double: the product of three claims can pass 2^64.
            const double claimed = double(width) * double(height) * double(sampleBytes);
            const double room = double(fileSize) * double(ExrCompressionRatio(compression));
            if (claimed > room) {
                h.Refuse("claims " + std::to_string(width) + "x" + std::to_string(height) +
                         " pixels of " + std::to_string(sampleBytes) +
                         " bytes, more than a file of " + std::to_string(fileSize) +
                         " bytes can hold at its compression's best ratio (" +
                         std::to_string(ExrCompressionRatio(compression)) + ":1)");
            }
        }
        // A multi-part file's list of headers ends with an empty one.
        if (!multipart || h.Peek() == 0) return;
    }
}

}  // namespace tessaroon::cli
