// The cross-built Windows files, read as a host and the loader read them:
// exports, imports, the PiPL resource and the embedded device code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>

#include "windows/PeImage.h"
#include "windows/WindowsPaths.h"

namespace tessaroon::testing {
namespace {

class WindowsBuild : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = MissingCrossBuild();
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
};

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Libraries every Windows installation has; anything else would have to ship
// beside the module (libstdc++, libgcc, winpthreads, zlib, the CUDA runtime).
bool IsSystemLibrary(const std::string& dll) {
    static const std::set<std::string> system = {
        "kernel32.dll", "msvcrt.dll", "ntdll.dll", "advapi32.dll", "user32.dll",
        "bcrypt.dll",   "ws2_32.dll", "shell32.dll", "ole32.dll"};
    const std::string name = Lower(dll);
    return system.count(name) != 0 || name.rfind("api-ms-win-", 0) == 0;
}

TEST_F(WindowsBuild, ModuleExportsExactlyTheEntryPointsAndTheDriverHint) {
    const PeImage image = PeImage::Load(WindowsModule());
    EXPECT_TRUE(image.isDll());
    EXPECT_EQ(image.machine(), 0x8664) << "x64";
    const std::map<std::string, uint32_t> exports = image.Exports();
    std::set<std::string> names;
    for (const auto& [name, rva] : exports) names.insert(name);
    ASSERT_EQ(names, (std::set<std::string>{"EffectMain", "NvOptimusEnablementCuda",
                                            "PluginDataEntryFunction2"}));
    for (const char* function : {"EffectMain", "PluginDataEntryFunction2"}) {
        const PeImage::Section* s = image.SectionOf(exports.at(function));
        ASSERT_NE(s, nullptr) << function;
        EXPECT_TRUE(s->executable()) << function << " lies in " << s->name;
    }
    const uint32_t hint = exports.at("NvOptimusEnablementCuda");
    const PeImage::Section* s = image.SectionOf(hint);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->executable()) << "the driver hint is data, found in " << s->name;
    int32_t value = 0;
    std::memcpy(&value, image.bytes().data() + s->rawOffset + (hint - s->rva), 4);
    EXPECT_EQ(value, 1);
}

TEST_F(WindowsBuild, ModuleAndToolNeedOnlyWindowsOwnLibraries) {
    for (const std::string& file : {WindowsModule(), WindowsTool(), WindowsOfxBundle()}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> imports = PeImage::Load(file).Imports();
        EXPECT_FALSE(imports.empty());
        for (const std::string& dll : imports) {
            EXPECT_TRUE(IsSystemLibrary(dll)) << file << " needs " << dll;
        }
    }
}

TEST_F(WindowsBuild, ImportListAgreesWithObjdump) {
    const std::string objdump = "x86_64-w64-mingw32-objdump";
    if (!HasProgram(objdump)) GTEST_SKIP() << objdump << " is not installed (mingw-w64)";
    for (const std::string& file : {WindowsModule(), WindowsTool()}) {
        std::istringstream listing(Shell(objdump + " -p '" + file + "'"));
        std::vector<std::string> named;
        for (std::string line; std::getline(listing, line);) {
            const auto at = line.find("DLL Name: ");
            if (at != std::string::npos) named.push_back(line.substr(at + 10));
        }
        EXPECT_EQ(PeImage::Load(file).Imports(), named) << file;
    }
}

TEST_F(WindowsBuild, PiplResourceIsTheGeneratedPiplByteForByte) {
    const PeImage image = PeImage::Load(WindowsModule());
    EXPECT_EQ(image.ResourceTypeNames(), std::vector<std::string>{"PIPL"});
    const auto pipl = image.Resource("PIPL", 16000, 1033);
    ASSERT_TRUE(pipl.has_value()) << "no PIPL 16000 in English (United States)";
    const std::vector<uint8_t> generated = FileBytes(TESSAROON_PIPL_PATH);
    ASSERT_EQ(generated.size(), 294u) << TESSAROON_PIPL_PATH;
    EXPECT_EQ(*pipl, generated) << "the Windows module's PiPL differs from this build's";
    EXPECT_EQ(FileBytes(WindowsBin() + "/Tessaroon.pipl"), generated);
}

// The fat binary's header: magic, version, header size, then the size of what follows.
size_t FatbinSize(const std::vector<uint8_t>& b, size_t at) {
    uint32_t magic = 0;
    uint16_t headerSize = 0;
    uint64_t body = 0;
    std::memcpy(&magic, b.data() + at, 4);
    std::memcpy(&headerSize, b.data() + at + 6, 2);
    std::memcpy(&body, b.data() + at + 8, 8);
    return magic == 0xBA55ED50u ? size_t(headerSize) + size_t(body) : 0;
}

TEST_F(WindowsBuild, EmbeddedFatBinaryHoldsEveryArchitectureAndTheKernels) {
    const std::vector<uint8_t> built = FileBytes(WindowsBin() + "/TessaroonKernels.fatbin");
    if (built.empty()) GTEST_SKIP() << "the cross build has no device code (no nvcc)";
    ASSERT_EQ(FatbinSize(built, 0), built.size()) << "nvcc's output is one whole fat binary";
    const PeImage image = PeImage::Load(WindowsModule());
    const std::vector<uint8_t>& dll = image.bytes();
    const auto found = std::search(dll.begin(), dll.end(), built.begin(), built.end());
    ASSERT_NE(found, dll.end()) << "the fat binary is not in the module";
    const size_t offset = size_t(found - dll.begin());
    const PeImage::Section* section = nullptr;
    for (const PeImage::Section& s : image.sections()) {
        if (offset >= s.rawOffset && offset < s.rawOffset + s.rawSize) section = &s;
    }
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->executable() || section->writable()) << "in " << section->name;
    EXPECT_EQ((section->rva + (offset - section->rawOffset)) % 8, 0u) << "loaders need 8-byte alignment";
    EXPECT_EQ(FatbinSize(dll, offset), built.size());

    const std::string cuobjdump = TESSAROON_CUOBJDUMP_PATH;
    if (cuobjdump.empty() || !HasProgram(cuobjdump)) {
        GTEST_SKIP() << "cuobjdump is not installed (scripts/setup-debian fetches it)";
    }
    std::filesystem::create_directories(TESSAROON_WINE_WORK);
    const std::string extracted = std::string(TESSAROON_WINE_WORK) + "/embedded.fatbin";
    std::ofstream(extracted, std::ios::binary)
        .write(reinterpret_cast<const char*>(dll.data() + offset), std::streamsize(built.size()));
    ExpectDeviceCode(cuobjdump, extracted);
}

}  // namespace
}  // namespace tessaroon::testing
