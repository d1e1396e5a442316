/*
 * Locates and reads an entry's bytes. A loose file under the game directory takes precedence;
 * otherwise the bytes come from the range the record names in an archive. OpenEntryStored checks
 * the record against the archive's size and loaded stamp, then returns an open file with an offset
 * and size. ReadEntryStored reads that range whole, and ReadEntryData also explodes it when the
 * content test says it is imploded. entryFileBytes and ExtractEntryToFile choose between the two
 * by extension.
 */
#include "archive/entry_reader.h"

#include <filesystem>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/compression_adapter.h"
#include "archive/file_io.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"

namespace fs = std::filesystem;

namespace dodari {

namespace {

// The imploded format cannot expand a stored byte into more than a few hundred bytes; a record
// claiming more is damaged, and pre-sizing to it would only waste memory.
constexpr std::uint64_t kMaxExpansion = 520;
// For example, 1000 stored bytes allow a recorded uncompressed size of at most 1000 * 520 + 4096 =
// 524096.
constexpr std::uint64_t kExpansionSlack = 4096;

std::string describe(const TreeNode* node, const std::string& source)
{
    return source + " (entry " + Catalogue::GetNodePath(node) + ")";
}

} // namespace

std::string looseFileFor(const Catalogue& catalogue, const TreeNode* node)
{
    // An empty result means there is no loose file: no game directory, nothing found under it for
    // the node's path, or something that is not a regular file.
    if (node == nullptr || catalogue.gameDir().empty())
        return {};
    const auto found = resolveExisting(catalogue.gameDir(), Catalogue::GetNodePath(node));
    if (!found)
        return {};
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(*found), ec))
        return {};
    return *found;
}

EntryStoredRange OpenEntryStored(const Catalogue& catalogue, const TreeNode* node)
{
    if (node == nullptr || !node->isEntry())
        throw ArchiveError(node ? Catalogue::GetNodePath(node) : std::string("(none)"), "not an entry");
    const std::string loose = looseFileFor(catalogue, node);
    if (!loose.empty()) {
        auto file = std::make_unique<InputFile>(loose);
        const std::uint64_t size = file->size();
        return {std::move(file), 0, size};
    }
    const TOrvNode& rec = *node->data;
    // With no loose file found, an empty archive name leaves nothing to read, because the node
    // came from a loose file that has since gone.
    if (rec.archive.empty())
        throw ArchiveError(Catalogue::GetNodePath(node), "the user file is no longer on disk");
    // Negative values are rejected before the casts below, so the sum checked against the archive
    // size cannot wrap.
    if (rec.offset < 0 || rec.storedSize < 0)
        throw ArchiveError(describe(node, rec.archive), "damaged record: negative offset or size");
    auto archive = std::make_unique<InputFile>(rec.archive);
    // The offsets belong to the version of the archive that was loaded. Another program (or
    // another window) may have rewritten it since; its bytes now lie elsewhere.
    if (const FileStamp* loaded = catalogue.archiveStamp(rec.archive); loaded && !(*loaded == archive->stamp()))
        throw ArchiveError(rec.archive, "changed on disk since it was loaded; reload the catalogue (entry " +
                                            Catalogue::GetNodePath(node) + ")");
    if (static_cast<std::uint64_t>(rec.offset) + static_cast<std::uint64_t>(rec.storedSize) > archive->size())
        throw ArchiveError(describe(node, rec.archive),
                           "the entry's " + std::to_string(rec.storedSize) + " bytes at offset " +
                               std::to_string(rec.offset) + " run past the end of the archive (size " +
                               std::to_string(archive->size()) + ")");
    return {std::move(archive), static_cast<std::uint64_t>(rec.offset), static_cast<std::uint64_t>(rec.storedSize)};
}

std::vector<std::uint8_t> ReadEntryStored(const Catalogue& catalogue, const TreeNode* node)
{
    // Unlike OpenEntryStored, a null or folder node returns empty bytes instead of raising an
    // error.
    if (node == nullptr || !node->isEntry())
        return {};
    EntryStoredRange range = OpenEntryStored(catalogue, node);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.size));
    range.file->readAt(range.offset, bytes);
    return bytes;
}

std::vector<std::uint8_t> ReadEntryData(const Catalogue& catalogue, const TreeNode* node)
{
    if (node == nullptr || !node->isEntry())
        return {};
    std::vector<std::uint8_t> stored = ReadEntryStored(catalogue, node);
    if (!looksImploded(stored.data(), stored.size()))
        return stored;
    const TOrvNode& rec = *node->data;
    std::vector<std::uint8_t> out;
    // A positive recorded size pre-sizes the output; zero or a negative size leaves it empty, to
    // grow with each write.
    if (rec.uncompressedSize > 0) {
        const auto limit = static_cast<std::uint64_t>(stored.size()) * kMaxExpansion + kExpansionSlack;
        if (static_cast<std::uint64_t>(rec.uncompressedSize) > limit)
            throw ArchiveError(describe(node, rec.archive.empty() ? catalogue.gameDir() : rec.archive),
                               "damaged record: uncompressed size " + std::to_string(rec.uncompressedSize) +
                                   " is impossible for " + std::to_string(stored.size()) + " stored bytes");
        out.assign(static_cast<std::size_t>(rec.uncompressedSize), 0);
    }
    try {
        ExplodeStream(stored, 0, out, 0);
    } catch (const ArchiveError& e) {
        const std::string loose = looseFileFor(catalogue, node);
        throw ArchiveError(describe(node, loose.empty() ? rec.archive : loose), e.what());
    }
    return out;
}

std::vector<std::uint8_t> entryFileBytes(const Catalogue& catalogue, const TreeNode* node)
{
    if (node == nullptr || !node->isEntry())
        return {};
    const auto dot = node->text.rfind('.');
    // The extension is compared upper-cased, so both x.llf and X.LLF return the stored bytes
    // unexploded.
    const bool lighting = dot != std::string::npos && asciiUpper(std::string_view(node->text).substr(dot)) == ".LLF";
    return lighting ? ReadEntryStored(catalogue, node) : ReadEntryData(catalogue, node);
}

void ExtractEntryToFile(const std::string& nativeFile, const Catalogue& catalogue, const TreeNode* node)
{
    // Unlike the readers, a non-entry here throws instead of producing an empty file.
    if (node == nullptr || !node->isEntry())
        throw ArchiveError(nativeFile, "nothing to extract: not an entry");
    writeFileAtomically(nativeFile, entryFileBytes(catalogue, node));
}

} // namespace dodari
