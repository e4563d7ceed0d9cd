// Reads what the Windows tests check in a PE32+ file: sections, the export
// and import tables and the resource tree, straight from the file format.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaroon::testing {

class PeImage {
public:
    struct Section {
        std::string name;
        uint32_t rva = 0, virtualSize = 0, rawOffset = 0, rawSize = 0, characteristics = 0;
        bool executable() const { return (characteristics & 0x20000000u) != 0; }
        bool writable() const { return (characteristics & 0x80000000u) != 0; }
    };

    // Throws std::runtime_error when the file is not a PE32+ image.
    static PeImage Load(const std::string& path);
    explicit PeImage(std::vector<uint8_t> bytes);

    bool isDll() const { return dll_; }
    uint16_t machine() const { return machine_; }
    const std::vector<Section>& sections() const { return sections_; }
    const Section* SectionOf(uint32_t rva) const;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    std::map<std::string, uint32_t> Exports() const;  // name -> RVA
    std::vector<std::string> Imports() const;         // DLL names, in table order
    // The data of the resource with this type name, id and language.
    std::optional<std::vector<uint8_t>> Resource(const std::string& type, uint32_t id,
                                                 uint32_t language) const;
    // Type names of every named resource type, for messages.
    std::vector<std::string> ResourceTypeNames() const;

private:
    uint32_t U32(size_t at) const;
    uint16_t U16(size_t at) const;
    size_t Offset(uint32_t rva) const;  // file offset; throws when outside every section
    std::string CString(uint32_t rva) const;

    std::vector<uint8_t> bytes_;
    std::vector<Section> sections_;
    uint32_t directories_[3][2] = {};  // export, import, resource: RVA and size
    uint16_t machine_ = 0;
    bool dll_ = false;
};

}  // namespace tessaroon::testing
