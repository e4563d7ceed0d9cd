// What a rendered frame says of how it was made, in its file's header:
// the tool's version, the blur model, every parameter that differs from its
// default and the inputs, beside the source's own attributes (camera, frame).
// --skip-existing reads it back: a frame made with other settings is no
// finished frame. And --keep-layers: the source file's other layers, copied.
#pragma once

#include <string>
#include <vector>

#include "cli/image/ImageCodec.h"
#include "cli/params/ParamCatalog.h"
#include "cli/plan/RenderPlan.h"

namespace tessaroon::cli {

inline constexpr char kVersionAttribute[] = "tessaroon/version";
inline constexpr char kModelAttribute[] = "tessaroon/model";
inline constexpr char kSettingsAttribute[] = "tessaroon/settings";
inline constexpr char kInputsAttribute[] = "tessaroon/inputs";

// "Blur Model=Shutter; Blur Multiplier=1; ..." in parameter order: the
// parameters the render sets, each as the parameter shows its value.
std::string SettingsText(const RenderPlan& plan, const std::vector<ParamInfo>& params);

// The blur model the render uses, by its choice's name.
std::string ModelText(const RenderPlan& plan, const std::vector<ParamInfo>& params);

// Adds the record (and the source frame's own attributes) to the header of
// the image about to be written for `frame`.
void RecordFrame(ImageHeader& header, const ImageHeader& source, const RenderPlan& plan,
                 const std::string& settings, const std::string& model, int frame);

// Why a finished frame was made with other settings than `settings`, or
// empty when it was made with these (or says nothing of how it was made).
std::string OtherSettings(const ImageHeader& finished, const std::string& settings);

// The image with the other layers of the source file appended, their
// channels under their full names and the image's own under the source
// layer's prefix. The source must be an OpenEXR file.
PixelImage WithOtherLayers(ImageCodec& codec, PixelImage image, const std::string& sourcePath,
                           const std::string& sourceLayer);

}  // namespace tessaroon::cli
