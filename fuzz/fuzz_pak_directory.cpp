// Feeds arbitrary bytes to the archive directory reader, in memory and as a file on disk through
// the catalogue, which must either take the archive or report it as damaged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/pak_reader.h"

namespace {

const std::string& scratchFile()
{
    static const std::string file = [] {
        const auto dir = std::filesystem::temp_directory_path() / "dodari-fuzz-pak";
        std::filesystem::create_directories(dir);
        return (dir / "input.pak").string();
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::size_t memoryRecords = 0;
    bool memoryOk = false;
    try {
        memoryRecords = dodari::readPakTableFromMemory(bytes, "fuzz.pak").records.size();
        memoryOk = true;
    } catch (const dodari::ArchiveError&) {
    }

    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dodari::Catalogue catalogue;
    const auto failures = catalogue.LoadArchives("", {scratchFile()}, nullptr);
    // Both readers must agree on whether the archive is readable.
    if (memoryOk != failures.empty())
        __builtin_trap();
    if (memoryOk && memoryRecords == 0 && catalogue.nodeCount() != 0)
        __builtin_trap();
    for (const auto& root : catalogue.roots())
        (void)catalogue.FindNodeByPath(dodari::Catalogue::GetNodePath(root.get()));
    return 0;
}
