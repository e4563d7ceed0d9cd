// The PiPL resource bytes, computed at compile time from the module identity.
// Header-only so that a cross build can compile the generator for the build
// machine without the rest of the module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/ModuleIdentity.h"

namespace tessaroon::pipl {

constexpr size_t Length(const char* s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

constexpr size_t PadTo4(size_t n) { return (n + 3) / 4 * 4; }

// Data lengths as stored in the property headers.
constexpr size_t PascalLength(const char* s) { return PadTo4(1 + Length(s) + 1); }
constexpr size_t CStringLength(const char* s) { return PadTo4(Length(s) + 1); }

inline constexpr size_t kHeaderSize = 10;
inline constexpr size_t kPropertyHeaderSize = 16;
inline constexpr uint32_t kPropertyCount = 12;
inline constexpr uint16_t kInfoFlags = 0;

constexpr size_t PiplSize(const ModuleIdentity& id) {
    const size_t fixed32 = 4;  // kind, ePVR, eSVR, eVER, eGLO, eGL2, aeFL
    return kHeaderSize + kPropertyCount * kPropertyHeaderSize + 7 * fixed32 +
           PascalLength(id.effectName) + PascalLength(id.category) +
           CStringLength(id.entryPointName) + PadTo4(2) + PascalLength(id.matchName);
}

inline constexpr size_t kPiplSize = PiplSize(kIdentity);

using PiplBytes = std::array<uint8_t, kPiplSize>;

class Writer {
public:
    constexpr explicit Writer(PiplBytes& out) : out_(out) {}

    constexpr void U8(uint8_t v) { out_[pos_++] = v; }
    constexpr void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    constexpr void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // Four-character codes go in as the little-endian integer of the code,
    // which reverses the characters in memory.
    constexpr void Code(const char (&code)[5]) { U32(FourCC(code)); }

    constexpr void PropertyHeader(const char (&key)[5], size_t dataLength) {
        Code("8BIM");
        Code(key);
        U32(0);
        U32(uint32_t(dataLength));
    }
    constexpr void Property32(const char (&key)[5], uint32_t v) {
        PropertyHeader(key, 4);
        U32(v);
    }
    constexpr void PropertyPair16(const char (&key)[5], uint16_t a, uint16_t b) {
        PropertyHeader(key, 4);
        U16(a);
        U16(b);
    }
    constexpr void PropertyPascal(const char (&key)[5], const char* s) {
        const size_t length = PascalLength(s);
        PropertyHeader(key, length);
        const size_t n = pipl::Length(s);
        U8(uint8_t(n));
        for (size_t i = 0; i < n; ++i) U8(uint8_t(s[i]));
        for (size_t i = 1 + n; i < length; ++i) U8(0);
    }
    constexpr void PropertyCString(const char (&key)[5], const char* s) {
        const size_t length = CStringLength(s);
        PropertyHeader(key, length);
        const size_t n = pipl::Length(s);
        for (size_t i = 0; i < n; ++i) U8(uint8_t(s[i]));
        for (size_t i = n; i < length; ++i) U8(0);
    }
    constexpr size_t Position() const { return pos_; }

private:
    PiplBytes& out_;
    size_t pos_ = 0;
};

constexpr PiplBytes BuildPipl(const ModuleIdentity& id = kIdentity) {
    PiplBytes bytes{};
    Writer w(bytes);
    w.U16(1);  // PiPL version
    w.U32(0);  // reserved
    w.U32(kPropertyCount);
    w.PropertyHeader("kind", 4);
    w.Code("eFKT");
    w.PropertyPascal("name", id.effectName);
    w.PropertyPascal("catg", id.category);
    w.PropertyCString("8664", id.entryPointName);
    w.PropertyPair16("ePVR", 2, 0);
    w.PropertyPair16("eSVR", uint16_t(id.apiVersionMajor), uint16_t(id.apiVersionMinor));
    w.Property32("eVER", id.packedVersion);
    w.PropertyHeader("eINF", 2);  // 16-bit flags, then two bytes of padding
    w.U16(kInfoFlags);
    w.U16(0);
    w.Property32("eGLO", uint32_t(id.outFlags));
    w.Property32("eGL2", uint32_t(id.outFlags2));
    w.PropertyPascal("eMNA", id.matchName);
    w.Property32("aeFL", 0);
    // A size mismatch leaves the array short or overruns it: both fail here.
    if (w.Position() != kPiplSize) throw "PiPL size mismatch";
    return bytes;
}

inline constexpr PiplBytes kPipl = BuildPipl();
static_assert(kPiplSize == 294);

}  // namespace tessaroon::pipl
