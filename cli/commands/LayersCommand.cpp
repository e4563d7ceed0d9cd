// tessaroon layers FILE...: the parts, layers and channels of image files, as
// FILE.exr:LAYER names them for render. Needs no module.
#include <cstdio>

#include "cli/commands/Commands.h"
#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageLayers.h"

namespace tessaroon::cli {

namespace {

const char* KindText(SampleKind kind) {
    switch (kind) {
        case SampleKind::UInt8: return "8-bit";
        case SampleKind::UInt16: return "16-bit";
        case SampleKind::Float: break;
    }
    return "float";
}

void List(ImageCodec& codec, const std::string& path) {
    const std::vector<ImagePart> parts = codec.ReadParts(path);
    const std::vector<FileLayer> layers = ListLayers(parts);
    std::printf("%s: %zu part%s\n", path.c_str(), parts.size(), parts.size() == 1 ? "" : "s");
    for (size_t p = 0; p < parts.size(); ++p) {
        const ImageHeader& h = parts[p].header;
        // Names come from the file: printed escaped, never as terminal controls.
        std::printf("  part %zu%s%s", p, parts[p].name.empty() ? "" : " ",
                    Printable(parts[p].name).c_str());
        if (!parts[p].problem.empty()) {
            std::printf(": cannot be read: %s\n", parts[p].problem.c_str());
            continue;
        }
        std::printf(": %dx%d at %d,%d, %s\n", h.width, h.height, h.originX, h.originY, KindText(h.kind));
        for (const FileLayer& l : layers) {
            if (l.part != int(p)) continue;
            std::string channels;
            for (const std::string& n : l.shortNames) {
                channels += ' ';
                channels += Printable(n);
            }
            // The name render takes after FILE.exr: the layer, or for a part's
            // unprefixed channels, the part.
            const std::string name =
                Printable(!l.name.empty() ? l.name : parts.size() > 1 ? parts[p].name : "");
            std::printf("    %-28s%s\n", name.empty() ? "(the file itself)" : name.c_str(), channels.c_str());
        }
    }
}

}  // namespace

int RunLayers(const Options& options) {
    if (options.args.empty()) return FailWith(kExitUsage, "layers needs an image file");
    const std::unique_ptr<ImageCodec> codec = MakeImageCodec();
    for (const std::string& path : options.args) {
        if (!path.empty() && path[0] == '-') return FailWith(kExitUsage, "layers has no option " + path);
        List(*codec, path);
    }
    return 0;
}

}  // namespace tessaroon::cli
