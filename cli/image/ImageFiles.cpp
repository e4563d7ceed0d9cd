#include "cli/image/ImageFiles.h"

#include <filesystem>

#include "cli/common/ToolError.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/WorldConvert.h"
#include "cli/platform/AtomicFile.h"

namespace tessaroon::cli {

void MakeFolderFor(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        throw ToolError(kExitOutput, "cannot write " + path + ": cannot make the folder " +
                                         folder.string() + (ec ? ": " + ec.message() : ""));
    }
}

std::unique_ptr<host::HostWorld> LoadWorld(ImageCodec& codec, const std::string& path,
                                           const std::vector<std::string>& picks,
                                           PF_PixelFormat format) {
    return ImageWorld(codec.Read(path), path, picks, format);
}

std::unique_ptr<host::HostWorld> ImageWorld(const PixelImage& image, const std::string& path,
                                            const std::vector<std::string>& picks,
                                            PF_PixelFormat format) {
    const ChannelMap map =
        picks.empty() ? DefaultChannelMap(image.header) : PickChannels(image.header, picks, path);
    auto world = ToWorld(image, map, format);
    world->setOrigin(image.header.originX, image.header.originY);
    return world;
}

std::unique_ptr<host::HostWorld> DisplayWorld(ImageCodec& codec, const host::HostWorld& world,
                                              const std::string& fromSpace, const std::string& toSpace) {
    PixelImage image = FromWorld(world);
    codec.ConvertColour(image, fromSpace, toSpace);
    auto shown = ToWorld(image, DefaultChannelMap(image.header),
                         image.header.kind == SampleKind::Float ? PF_PixelFormat_ARGB128 : world.format());
    shown->setOrigin(world.world()->origin_x, world.world()->origin_y);
    return shown;
}

PixelImage OutputImage(ImageCodec& codec, const host::HostWorld& world, const std::string& path,
                       const std::string& fromSpace, const std::string& toSpace) {
    PixelImage image = FromWorld(world);
    codec.ConvertColour(image, fromSpace, toSpace.empty() ? OutputSpace(path, image.header.kind) : toSpace);
    return image;
}

void SaveImage(ImageCodec& codec, const PixelImage& image, const std::string& path) {
    MakeFolderFor(path);
    WriteAtomically(path, [&](const std::string& temp) { codec.Write(image, temp, path); });
}

void SaveWorld(ImageCodec& codec, const host::HostWorld& world, const std::string& path,
               const std::string& fromSpace, const std::string& toSpace) {
    SaveImage(codec, OutputImage(codec, world, path, fromSpace, toSpace), path);
}

}  // namespace tessaroon::cli
