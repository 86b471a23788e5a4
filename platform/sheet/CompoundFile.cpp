#include "platform/sheet/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include "platform/core/Exceptions.h"

namespace sheet {

namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kIdsPerSector = kSector / 4;
constexpr std::size_t kHeaderDifat = 109;
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void Put16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::size_t SectorsFor(std::size_t bytes) { return (bytes + kSector - 1) / kSector; }

// A 128-byte directory entry.
std::string DirEntry(const std::string& name, std::uint8_t type, std::uint32_t left,
                     std::uint32_t right, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size) {
    std::string e(128, '\0');
    if (name.size() > 31) throw core::Exception("Nome de fluxo longo demais: " + name);
    for (std::size_t i = 0; i < name.size(); ++i) Put16(e, 2 * i, static_cast<unsigned char>(name[i]));
    Put16(e, 64, name.empty() ? 0 : static_cast<std::uint16_t>(2 * (name.size() + 1)));
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black: a tree of red-black nodes that are all black is valid
    Put32(e, 68, left);
    Put32(e, 72, right);
    Put32(e, 76, child);
    Put32(e, 116, start);
    Put32(e, 120, size);
    return e;
}

}  // namespace

std::string BuildCompoundFile(const std::vector<CompoundStream>& streams) {
    // Sector plan: the streams, one after the other; then the directory; then the FAT; then
    // the DIFAT sectors that list FAT sectors beyond the header's 109.
    std::vector<std::size_t> streamStart, streamSectors;
    std::size_t next = 0;
    for (const auto& s : streams) {
        std::size_t size = std::max(s.data.size(), kMiniCutoff);
        streamStart.push_back(next);
        streamSectors.push_back(SectorsFor(size));
        next += streamSectors.back();
    }
    const std::size_t dirEntries = streams.size() + 1;
    const std::size_t dirSectors = (dirEntries + 3) / 4;
    const std::size_t dirStart = next;
    next += dirSectors;

    std::size_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat
                           ? (fatSectors - kHeaderDifat + kIdsPerSector - 2) / (kIdsPerSector - 1)
                           : 0;
        if (next + fatSectors + difatSectors <= fatSectors * kIdsPerSector) break;
        ++fatSectors;
    }
    const std::size_t fatStart = next;
    const std::size_t difatStart = fatStart + fatSectors;
    const std::size_t total = difatStart + difatSectors;

    std::vector<std::uint32_t> fat(fatSectors * kIdsPerSector, kFree);
    for (std::size_t i = 0; i < streams.size(); ++i)
        for (std::size_t k = 0; k < streamSectors[i]; ++k) {
            std::size_t sec = streamStart[i] + k;
            fat[sec] = k + 1 == streamSectors[i] ? kEndOfChain : static_cast<std::uint32_t>(sec + 1);
        }
    for (std::size_t k = 0; k < dirSectors; ++k)
        fat[dirStart + k] = k + 1 == dirSectors ? kEndOfChain : static_cast<std::uint32_t>(dirStart + k + 1);
    for (std::size_t k = 0; k < fatSectors; ++k) fat[fatStart + k] = kFatSect;
    for (std::size_t k = 0; k < difatSectors; ++k) fat[difatStart + k] = kDifSect;

    std::string out(kSector * (1 + total), '\0');

    // Header.
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(sig[i]);
    Put16(out, 24, 0x003E);  // minor version
    Put16(out, 26, 0x0003);  // major version 3: 512-byte sectors
    Put16(out, 28, 0xFFFE);  // little-endian
    Put16(out, 30, 9);       // sector shift
    Put16(out, 32, 6);       // mini sector shift
    Put32(out, 44, static_cast<std::uint32_t>(fatSectors));
    Put32(out, 48, static_cast<std::uint32_t>(dirStart));
    Put32(out, 56, kMiniCutoff);
    Put32(out, 60, kEndOfChain);  // no mini FAT
    Put32(out, 64, 0);
    Put32(out, 68, difatSectors ? static_cast<std::uint32_t>(difatStart) : kEndOfChain);
    Put32(out, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < kHeaderDifat; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : kFree);

    auto sectorOffset = [](std::size_t sec) { return kSector * (sec + 1); };

    for (std::size_t i = 0; i < streams.size(); ++i)
        std::copy(streams[i].data.begin(), streams[i].data.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(sectorOffset(streamStart[i])));

    // Directory: the root's child is the first stream; the others hang off right siblings,
    // which keeps names in the order the format's comparison (length, then text) wants only
    // when callers pass them sorted that way. One stream, the usual case, needs no order.
    std::string dir;
    dir += DirEntry("Root Entry", 5, kNoStream, kNoStream, streams.empty() ? kNoStream : 1,
                    kEndOfChain, 0);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
        dir += DirEntry(streams[i].name, 2, kNoStream, right, kNoStream,
                        static_cast<std::uint32_t>(streamStart[i]),
                        static_cast<std::uint32_t>(std::max(streams[i].data.size(), kMiniCutoff)));
    }
    while (dir.size() < dirSectors * kSector) dir += DirEntry("", 0, kNoStream, kNoStream, kNoStream, 0, 0);
    std::copy(dir.begin(), dir.end(), out.begin() + static_cast<std::ptrdiff_t>(sectorOffset(dirStart)));

    for (std::size_t i = 0; i < fat.size(); ++i)
        Put32(out, sectorOffset(fatStart) + 4 * i, fat[i]);

    for (std::size_t d = 0; d < difatSectors; ++d) {
        std::size_t base = sectorOffset(difatStart + d);
        for (std::size_t k = 0; k < kIdsPerSector - 1; ++k) {
            std::size_t fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + k;
            Put32(out, base + 4 * k, fatIndex < fatSectors ? static_cast<std::uint32_t>(fatStart + fatIndex) : kFree);
        }
        Put32(out, base + 4 * (kIdsPerSector - 1),
              d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1) : kEndOfChain);
    }
    return out;
}

}  // namespace sheet
