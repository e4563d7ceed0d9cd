#include "cli/CompactCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "cli/ExrFile.h"
#include "cli/ImageLimits.h"
#include "cli/PngFile.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

namespace fs = std::filesystem;

enum class Format { Exr, Png, Unknown };

std::string Extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

Format FormatByName(const std::string& path) {
    const std::string ext = Extension(path);
    if (ext == ".exr") return Format::Exr;
    if (ext == ".png") return Format::Png;
    return Format::Unknown;
}

// Files are known by their first bytes, whatever they are called.
Format FormatByContent(const std::string& path) {
    CheckReadable(path);
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[8] = {};
    in.read(reinterpret_cast<char*>(magic), sizeof(magic));
    if (!in) throw ToolError(kExitInput, "cannot read " + path + ": it is not an image file");
    if (magic[0] == 0x76 && magic[1] == 0x2F && magic[2] == 0x31 && magic[3] == 0x01) return Format::Exr;
    if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return Format::Png;
    throw ToolError(kExitInput, "cannot read " + path +
                                    ": this build reads OpenEXR and PNG files only");
}

class CompactCodec final : public ImageCodec {
public:
    ImageHeader ReadHeader(const std::string& path) override {
        return FormatByContent(path) == Format::Exr ? ReadExrHeader(path) : ReadPngHeader(path);
    }

    PixelImage Read(const std::string& path) override {
        return FormatByContent(path) == Format::Exr ? ReadExr(path) : ReadPng(path);
    }

    std::string WriteProblem(const std::string& path) override {
        if (FormatByName(path) != Format::Unknown) return "";
        return "this build writes OpenEXR (.exr) and PNG (.png) files only, not " + path;
    }

    void Write(const PixelImage& image, const std::string& path,
               const std::string& formatPath) override {
        switch (FormatByName(formatPath)) {
            case Format::Exr: WriteExr(image, path, formatPath); return;
            case Format::Png: WritePng(image, path, formatPath); return;
            case Format::Unknown: break;
        }
        throw ToolError(kExitOutput, "cannot write " + formatPath + ": " + WriteProblem(formatPath));
    }
};

}  // namespace

std::unique_ptr<ImageCodec> MakeCompactCodec() { return std::make_unique<CompactCodec>(); }

}  // namespace tessaroon::cli
