#include "ofx/OfxImages.h"

#include <algorithm>
#include <cstring>

#include "hostapi/PixelScales.h"

namespace tessaroon::ofx {

namespace {

int BytesPerPixel(PF_PixelFormat format) {
    switch (format) {
        case PF_PixelFormat_ARGB64: return 8;
        case PF_PixelFormat_ARGB128: return 16;
        default: return 4;
    }
}

// One pixel: RGBA at `from` to ARGB at `to` (inward), or back (outward).
template <bool Inward>
void MovePixel(const uint8_t* from, uint8_t* to, PF_PixelFormat format) {
    constexpr int kRgbaToArgb[4] = {1, 2, 3, 0};  // host channel c goes to world channel [c]
    switch (format) {
        case PF_PixelFormat_ARGB64: {
            uint16_t in[4], out[4];
            std::memcpy(in, from, sizeof(in));
            for (int c = 0; c < 4; ++c) {
                if constexpr (Inward) {
                    out[kRgbaToArgb[c]] = uint16_t(RescaleWhole(in[c], kImageFull16, kWorldFull16));
                } else {
                    out[c] = uint16_t(RescaleWhole(in[kRgbaToArgb[c]], kWorldFull16, kImageFull16));
                }
            }
            std::memcpy(to, out, sizeof(out));
            break;
        }
        case PF_PixelFormat_ARGB128: {
            float in[4], out[4];
            std::memcpy(in, from, sizeof(in));
            for (int c = 0; c < 4; ++c) {
                if constexpr (Inward) {
                    out[kRgbaToArgb[c]] = in[c];
                } else {
                    out[c] = in[kRgbaToArgb[c]];
                }
            }
            std::memcpy(to, out, sizeof(out));
            break;
        }
        default:
            for (int c = 0; c < 4; ++c) {
                if constexpr (Inward) {
                    to[kRgbaToArgb[c]] = from[c];
                } else {
                    to[c] = from[kRgbaToArgb[c]];
                }
            }
    }
}

}  // namespace

ClipImage::ClipImage(OfxImageClipHandle clip, OfxTime time) {
    const Suites& s = TheSuites();
    if (clip == nullptr || s.effects->clipGetImage(clip, time, nullptr, &handle_) != kOfxStatOK) {
        handle_ = nullptr;
        return;
    }
    void* data = nullptr;
    char* depth = nullptr;
    char* components = nullptr;
    Check(s.props->propGetPointer(handle_, kOfxImagePropData, 0, &data));
    Check(s.props->propGetIntN(handle_, kOfxImagePropBounds, 4, &bounds_.x1));
    Check(s.props->propGetInt(handle_, kOfxImagePropRowBytes, 0, &rowBytes_));
    Check(s.props->propGetString(handle_, kOfxImageEffectPropPixelDepth, 0, &depth));
    Check(s.props->propGetString(handle_, kOfxImageEffectPropComponents, 0, &components));
    data_ = static_cast<uint8_t*>(data);
    depth_ = depth != nullptr ? depth : "";
    components_ = components != nullptr ? components : "";
}

ClipImage::~ClipImage() {
    if (handle_ != nullptr) TheSuites().effects->clipReleaseImage(handle_);
}

uint8_t* ClipImage::row(int y) const {
    // Row bytes may be negative: rows then run downward in memory.
    return data_ + int64_t(y - bounds_.y1) * int64_t(rowBytes_);
}

PF_PixelFormat FormatOf(const std::string& bitDepth) {
    if (bitDepth == kOfxBitDepthByte) return PF_PixelFormat_ARGB32;
    if (bitDepth == kOfxBitDepthShort) return PF_PixelFormat_ARGB64;
    if (bitDepth == kOfxBitDepthFloat) return PF_PixelFormat_ARGB128;
    return PF_PixelFormat(0);
}

OwnedWorld EmptyWorld(const OfxRectI& rect, PF_PixelFormat format) {
    OwnedWorld w;
    const int width = std::max(0, rect.x2 - rect.x1), height = std::max(0, rect.y2 - rect.y1);
    const int rowBytes = width * BytesPerPixel(format);
    w.pixels.assign(size_t(rowBytes) * size_t(height), 0);
    w.world.data = reinterpret_cast<A_char*>(w.pixels.data());
    w.world.rowbytes = rowBytes;
    w.world.width = width;
    w.world.height = height;
    w.world.extent_hint = {0, 0, width, height};
    w.world.origin_x = rect.x1;
    w.world.origin_y = -rect.y2;
    return w;
}

OwnedWorld WorldOf(const ClipImage& image, PF_PixelFormat format) {
    OwnedWorld w = EmptyWorld(image.bounds(), format);
    const int bytes = BytesPerPixel(format);
    for (int r = 0; r < w.world.height; ++r) {
        const uint8_t* from = image.row(image.bounds().y2 - 1 - r);
        uint8_t* to = w.pixels.data() + size_t(r) * size_t(w.world.rowbytes);
        for (int x = 0; x < w.world.width; ++x) MovePixel<true>(from + x * bytes, to + x * bytes, format);
    }
    return w;
}

void CopyOut(const OwnedWorld& world, const OfxRectI& worldRect, const ClipImage& image,
             const OfxRectI& window, PF_PixelFormat format) {
    const int bytes = BytesPerPixel(format);
    const OfxRectI& b = image.bounds();
    const int x1 = std::max(window.x1, b.x1), x2 = std::min(window.x2, b.x2);
    const int y1 = std::max(window.y1, b.y1), y2 = std::min(window.y2, b.y2);
    for (int y = y1; y < y2; ++y) {
        uint8_t* out = image.row(y);
        const bool inRows = y >= worldRect.y1 && y < worldRect.y2;
        const uint8_t* from =
            inRows ? world.pixels.data() + size_t(worldRect.y2 - 1 - y) * size_t(world.world.rowbytes) : nullptr;
        for (int x = x1; x < x2; ++x) {
            uint8_t* to = out + (x - b.x1) * bytes;
            if (inRows && x >= worldRect.x1 && x < worldRect.x2) {
                MovePixel<false>(from + (x - worldRect.x1) * bytes, to, format);
            } else {
                std::memset(to, 0, size_t(bytes));
            }
        }
    }
}

}  // namespace tessaroon::ofx
