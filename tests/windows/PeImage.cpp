#include "windows/PeImage.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessaroon::testing {

PeImage PeImage::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return PeImage(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

uint16_t PeImage::U16(size_t at) const {
    if (at + 2 > bytes_.size()) throw std::runtime_error("read past the end of the file");
    return uint16_t(bytes_[at] | bytes_[at + 1] << 8);
}

uint32_t PeImage::U32(size_t at) const { return U16(at) | uint32_t(U16(at + 2)) << 16; }

PeImage::PeImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    if (U16(0) != 0x5A4D) throw std::runtime_error("no MZ header");
    const size_t pe = U32(0x3C);
    if (U32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
    machine_ = U16(pe + 4);
    const uint16_t sectionCount = U16(pe + 6);
    const uint16_t optionalSize = U16(pe + 20);
    dll_ = (U16(pe + 22) & 0x2000) != 0;
    const size_t optional = pe + 24;
    if (U16(optional) != 0x20B) throw std::runtime_error("not a PE32+ image");
    const uint32_t directoryCount = U32(optional + 108);
    for (uint32_t d = 0; d < 3 && d < directoryCount; ++d) {
        directories_[d][0] = U32(optional + 112 + 8 * d);
        directories_[d][1] = U32(optional + 116 + 8 * d);
    }
    for (size_t s = 0, at = optional + optionalSize; s < sectionCount; ++s, at += 40) {
        Section section;
        for (size_t i = 0; i < 8 && bytes_.at(at + i) != 0; ++i) section.name += char(bytes_[at + i]);
        section.virtualSize = U32(at + 8);
        section.rva = U32(at + 12);
        section.rawSize = U32(at + 16);
        section.rawOffset = U32(at + 20);
        section.characteristics = U32(at + 36);
        sections_.push_back(section);
    }
}

const PeImage::Section* PeImage::SectionOf(uint32_t rva) const {
    for (const Section& s : sections_) {
        if (rva >= s.rva && rva < s.rva + std::max(s.virtualSize, s.rawSize)) return &s;
    }
    return nullptr;
}

size_t PeImage::Offset(uint32_t rva) const {
    const Section* s = SectionOf(rva);
    if (s == nullptr || rva - s->rva >= s->rawSize) throw std::runtime_error("RVA outside the file");
    return size_t(s->rawOffset) + (rva - s->rva);
}

std::string PeImage::CString(uint32_t rva) const {
    std::string text;
    for (size_t at = Offset(rva); bytes_.at(at) != 0; ++at) text += char(bytes_[at]);
    return text;
}

std::map<std::string, uint32_t> PeImage::Exports() const {
    std::map<std::string, uint32_t> out;
    if (directories_[0][0] == 0) return out;
    const size_t dir = Offset(directories_[0][0]);
    const uint32_t names = U32(dir + 24);
    const uint32_t functions = U32(dir + 28), nameTable = U32(dir + 32), ordinals = U32(dir + 36);
    for (uint32_t i = 0; i < names; ++i) {
        const uint16_t ordinal = U16(Offset(ordinals) + 2 * i);
        out[CString(U32(Offset(nameTable) + 4 * i))] = U32(Offset(functions) + 4 * ordinal);
    }
    return out;
}

std::vector<std::string> PeImage::Imports() const {
    std::vector<std::string> out;
    if (directories_[1][0] == 0) return out;
    for (size_t at = Offset(directories_[1][0]);; at += 20) {
        const uint32_t name = U32(at + 12);
        if (name == 0 && U32(at + 16) == 0) break;
        out.push_back(CString(name));
    }
    return out;
}

namespace {

struct ResourceEntry {
    bool named;
    std::string name;  // ASCII of the UTF-16 name
    uint32_t id;
    uint32_t target;  // offset within the resource section; high bit: a directory
};

}  // namespace

std::vector<std::string> PeImage::ResourceTypeNames() const {
    std::vector<std::string> out;
    if (directories_[2][0] == 0) return out;
    const size_t base = Offset(directories_[2][0]);
    const uint16_t named = U16(base + 12);
    for (size_t e = 0; e < named; ++e) {
        const size_t name = base + (U32(base + 16 + 8 * e) & 0x7FFFFFFFu);
        std::string text;
        for (size_t i = 0; i < U16(name); ++i) text += char(U16(name + 2 + 2 * i));
        out.push_back(text);
    }
    return out;
}

std::optional<std::vector<uint8_t>> PeImage::Resource(const std::string& type, uint32_t id,
                                                      uint32_t language) const {
    if (directories_[2][0] == 0) return std::nullopt;
    const size_t base = Offset(directories_[2][0]);
    auto entries = [&](size_t dir) {
        std::vector<ResourceEntry> out;
        const size_t count = size_t(U16(dir + 12)) + U16(dir + 14);
        for (size_t e = 0; e < count; ++e) {
            const uint32_t name = U32(dir + 16 + 8 * e);
            ResourceEntry entry{(name & 0x80000000u) != 0, "", name, U32(dir + 20 + 8 * e)};
            if (entry.named) {
                const size_t at = base + (name & 0x7FFFFFFFu);
                for (size_t i = 0; i < U16(at); ++i) entry.name += char(U16(at + 2 + 2 * i));
            }
            out.push_back(entry);
        }
        return out;
    };
    // Type, then id, then language: three levels, the last pointing at data.
    for (const ResourceEntry& t : entries(base)) {
        if (!t.named || t.name != type || !(t.target & 0x80000000u)) continue;
        for (const ResourceEntry& n : entries(base + (t.target & 0x7FFFFFFFu))) {
            if (n.named || n.id != id || !(n.target & 0x80000000u)) continue;
            for (const ResourceEntry& l : entries(base + (n.target & 0x7FFFFFFFu))) {
                if (l.named || l.id != language || (l.target & 0x80000000u)) continue;
                const size_t data = base + l.target;
                const size_t at = Offset(U32(data));
                const uint32_t size = U32(data + 4);
                if (at + size > bytes_.size()) throw std::runtime_error("resource past the end");
                return std::vector<uint8_t>(bytes_.begin() + long(at), bytes_.begin() + long(at + size));
            }
        }
    }
    return std::nullopt;
}

}  // namespace tessaroon::testing
