// Colour spaces at the tool's edges, the way compositing tools do it: what
// the module renders stays in the space its source came in, and a file is
// written in the space its format is viewed in. Scene-linear renders written
// to PNG, JPEG or 8-bit TIFF get the sRGB display encoding; OpenEXR stays
// scene-linear; 8 and 16-bit sources are data, passed through, unless named.
#pragma once

#include <string>

#include "cli/image/PixelImage.h"

namespace tessaroon::cli {

// The names every build knows. With OpenImageIO, any colour space of the
// OpenColorIO config that $OCIO names works too.
inline constexpr char kLinearSpace[] = "linear";
inline constexpr char kSrgbSpace[] = "sRGB";

// What a source file's pixels are: float samples are scene-linear; integer
// ones are data (empty): a space to pass through, never converted from.
std::string SourceSpace(const ImageHeader& header);

// What a file written at `path` in samples of `kind` is viewed as: the sRGB
// display encoding for PNG, JPEG and 8-bit TIFF, scene-linear otherwise.
std::string OutputSpace(const std::string& path, SampleKind kind);

// The image's samples as float on the file scale (8 and 16-bit as 0 to 1).
void ToFloatSamples(PixelImage& image);

// The builtin conversions between linear and sRGB, on red, green and blue
// of a float image (alpha and other channels stay); false for other pairs.
bool ConvertBuiltinSpaces(PixelImage& image, const std::string& from, const std::string& to);

}  // namespace tessaroon::cli
