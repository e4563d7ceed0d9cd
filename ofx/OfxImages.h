// Host images and the core's worlds. The host's images are RGBA with row 0
// at the bottom; the core reads ARGB with row 0 at the top, 16-bit channels
// on 0..32768. Each image the core sees is a copy it owns, converted on the
// way in and out, so the host's buffers are never read past their bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/EffectApi.h"
#include "ofx/OfxSuites.h"

namespace tessaroon::ofx {

// A clip's image at a time, released when this ends; absent when the clip
// is not connected or gives no image.
class ClipImage {
public:
    ClipImage(OfxImageClipHandle clip, OfxTime time);
    ~ClipImage();
    ClipImage(const ClipImage&) = delete;
    ClipImage& operator=(const ClipImage&) = delete;

    bool present() const { return handle_ != nullptr && data_ != nullptr; }
    const OfxRectI& bounds() const { return bounds_; }
    const std::string& depth() const { return depth_; }  // kOfxBitDepth...
    const std::string& components() const { return components_; }
    uint8_t* row(int y) const;  // y in the image's own pixel coordinates

private:
    OfxPropertySetHandle handle_ = nullptr;
    uint8_t* data_ = nullptr;
    OfxRectI bounds_{0, 0, 0, 0};
    int rowBytes_ = 0;
    std::string depth_;
    std::string components_;
};

// The world format of an OpenFX bit depth; 0 when the core has none.
PF_PixelFormat FormatOf(const std::string& bitDepth);

// A world the core reads or writes, with its pixels. Its origin places it in
// one shared top-down space: pixel (x, y) of the host's space is column x,
// row -y - 1 there.
struct OwnedWorld {
    std::vector<uint8_t> pixels;
    PF_EffectWorld world{};
};

OwnedWorld EmptyWorld(const OfxRectI& rect, PF_PixelFormat format);
OwnedWorld WorldOf(const ClipImage& image, PF_PixelFormat format);
// The world's pixels inside `window` into the image; window pixels the world
// does not hold become transparent black.
void CopyOut(const OwnedWorld& world, const OfxRectI& worldRect, const ClipImage& image,
             const OfxRectI& window, PF_PixelFormat format);

}  // namespace tessaroon::ofx
