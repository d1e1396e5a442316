/*
 * Finds an archive's directory table from its header word, unscrambles it and decodes it into a
 * flat list of directory and file records, checking every offset and length against the file or
 * table before reading. decodeTableViews does the decoding and leaves names as views into the
 * table bytes. decodePakTable copies those views into PakRecords for the writer, while
 * ReadPakDirectory feeds them straight to the catalogue and its path index. The file stamp is
 * taken before the first read, so a writer comparing stamps can tell whether the file changed
 * since.
 */
#include "archive/pak_reader.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_error.h"
#include "archive/byte_order.h"
#include "archive/catalogue.h"
#include "archive/file_io.h"
#include "archive/pak_key.h"
#include "archive/path_index.h"
#include "archive/progress.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

bool ignoredName(std::string_view name)
{
    const auto dot = name.rfind('.');
    // Only an extension of exactly three characters after the last dot counts: "A.doc" and ".OLD"
    // match, while "A.DOCX" and a name without a dot do not.
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return false;
    char ext[3];
    for (int i = 0; i < 3; ++i)
        ext[i] = asciiUpperChar(name[dot + 1 + static_cast<std::size_t>(i)]);
    const std::string_view upper(ext, 3);
    return upper == "DOC" || upper == "OLD";
}

} // namespace

bool isIgnoredEntryName(const std::string& name)
{
    return ignoredName(name);
}

namespace {

// A decoded record whose name still points into the table bytes: the catalogue copies only what
// it keeps.
struct RecordView {
    // Valid only while the table bytes it was decoded from are alive.
    std::string_view name;
    bool isDirectory = false;
    std::int32_t fileCount = 0;
    std::int32_t offset = 0;
    std::int32_t flags = 0;
    std::int32_t uncompressedSize = 0;
    std::int32_t storedSize = 0;
    std::uint32_t tableEnd = 0;
};

// Reads a zero-terminated name starting at pos; pos moves past the zero byte.
std::string_view readName(std::span<const std::uint8_t> table, std::size_t& pos, const std::string& archiveName,
                     const char* what)
{
    const auto* begin = table.data() + pos;
    // The search stops at the table's end. With pos equal to the size, the search length is zero,
    // so a name starting at the very end is also reported as damage.
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(begin, 0, table.size() - pos));
    if (zero == nullptr)
        throw ArchiveError(archiveName, std::string("damaged directory table: ") + what + " at table byte " +
                                            std::to_string(pos) + " runs past the end of the table");
    const std::string_view name(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(zero - begin));
    pos += name.size() + 1;
    return name;
}

void requireBytes(std::span<const std::uint8_t> table, std::size_t pos, std::size_t count,
                  const std::string& archiveName, const char* what)
{
    // pos never exceeds the table size here, because readName leaves it at the end at most, so the
    // subtraction cannot wrap.
    if (table.size() - pos < count)
        throw ArchiveError(archiveName, std::string("damaged directory table: ") + what + " at table byte " +
                                            std::to_string(pos) + " runs past the end of the table");
}

// Checks T and S against the file size before anything is read with them.
void checkTablePlace(std::int32_t t, std::uint64_t fileSize, const std::string& name)
{
    // Below 4, the table-size word would overlap the header word that holds T.
    if (t < 4)
        throw ArchiveError(name, "damaged archive: table offset " + std::to_string(t) + " is below 4");
    // The sum is taken in 64 bits so a T near the int32 limit cannot overflow. The four-byte size
    // word must fit inside the file.
    if (static_cast<std::uint64_t>(t) + 4 > fileSize)
        throw ArchiveError(name, "damaged archive: table offset " + std::to_string(t) +
                                     " lies past the end of the file (size " + std::to_string(fileSize) + ")");
}

void checkTableSize(std::int32_t t, std::int32_t s, std::uint64_t fileSize, const std::string& name)
{
    if (s < 0)
        throw ArchiveError(name, "damaged archive: negative table size " + std::to_string(s));
    // With S = 0, a table-size word in the file's last four bytes is accepted and the table is
    // empty.
    if (static_cast<std::uint64_t>(t) + 4 + static_cast<std::uint64_t>(s) > fileSize)
        throw ArchiveError(name, "damaged archive: table of " + std::to_string(s) + " bytes at offset " +
                                     std::to_string(t) + " runs past the end of the file (size " +
                                     std::to_string(fileSize) + ")");
}

} // namespace

namespace {

std::vector<RecordView> decodeTableViews(std::span<const std::uint8_t> table, const std::string& archiveName)
{
    std::vector<RecordView> records;
    records.reserve(table.size() / 24); // a typical record is a little longer than its 17 fixed bytes
    const auto size = static_cast<std::int64_t>(table.size());
    std::size_t pos = 0;
    // Five bytes (an empty path and a count) is the smallest directory record.
    while (static_cast<std::int64_t>(pos) < size - 5) {
        RecordView dir;
        dir.isDirectory = true;
        dir.name = readName(table, pos, archiveName, "directory name");
        requireBytes(table, pos, 4, archiveName, "file count");
        // A negative count runs the file loop zero times, so the directory gets no files.
        dir.fileCount = readLe32(table, pos);
        pos += 4;
        const std::size_t dirIndex = records.size();
        records.push_back(dir);
        for (std::int32_t i = 0; i < dir.fileCount; ++i) {
            RecordView file;
            file.name = readName(table, pos, archiveName, "file name");
            requireBytes(table, pos, 16, archiveName, "file record");
            file.offset = readLe32(table, pos);
            file.flags = readLe32(table, pos + 4);
            file.uncompressedSize = readLe32(table, pos + 8);
            file.storedSize = readLe32(table, pos + 12);
            pos += 16;
            records.push_back(file);
        }
        // Records the table position just after this directory's last file record;
        // ReadPakDirectory uses it as the progress position.
        records[dirIndex].tableEnd = static_cast<std::uint32_t>(pos);
    }
    return records;
}

// Reads the table's place and size and the unscrambled table bytes of an archive file.
std::vector<std::uint8_t> readTableBytes(const std::string& archiveFile, PakTable& place)
{
    InputFile file(archiveFile);
    place.stamp = file.stamp();
    std::uint8_t word[4];
    // Eight bytes is the least that can hold the header word and a table-size word.
    if (file.size() < 8)
        throw ArchiveError(archiveFile, "not an archive: only " + std::to_string(file.size()) + " bytes long");
    file.readAt(0, word);
    place.tableOffset = readLe32(word, 0);
    checkTablePlace(place.tableOffset, file.size(), archiveFile);
    file.readAt(static_cast<std::uint64_t>(place.tableOffset), word);
    place.tableSize = readLe32(word, 0);
    checkTableSize(place.tableOffset, place.tableSize, file.size(), archiveFile);
    std::vector<std::uint8_t> table(static_cast<std::size_t>(place.tableSize));
    file.readAt(static_cast<std::uint64_t>(place.tableOffset) + 4, table);
    scramblePakTable(table);
    return table;
}

} // namespace

std::vector<PakRecord> decodePakTable(std::span<const std::uint8_t> table, const std::string& archiveName)
{
    const std::vector<RecordView> views = decodeTableViews(table, archiveName);
    std::vector<PakRecord> records;
    records.reserve(views.size());
    for (const RecordView& v : views) {
        PakRecord rec;
        rec.isDirectory = v.isDirectory;
        rec.name.assign(v.name);
        // File records always get a zero count. oldOffset stays 0, since only the writer's
        // planning fills it in.
        rec.fileCount = v.isDirectory ? v.fileCount : 0;
        rec.offset = v.offset;
        rec.flags = v.flags;
        rec.uncompressedSize = v.uncompressedSize;
        rec.storedSize = v.storedSize;
        rec.tableEnd = v.tableEnd;
        records.push_back(std::move(rec));
    }
    return records;
}

PakTable readPakTable(const std::string& archiveFile)
{
    PakTable result;
    const std::vector<std::uint8_t> table = readTableBytes(archiveFile, result);
    result.records = decodePakTable(table, archiveFile);
    return result;
}

PakTable readPakTableFromMemory(std::span<const std::uint8_t> archive, const std::string& archiveName)
{
    if (archive.size() < 8)
        throw ArchiveError(archiveName, "not an archive: only " + std::to_string(archive.size()) + " bytes long");
    PakTable result;
    // Same checks as readTableBytes, applied to the bytes in memory. The stamp keeps its default
    // value because there is no file.
    result.tableOffset = readLe32(archive, 0);
    checkTablePlace(result.tableOffset, archive.size(), archiveName);
    result.tableSize = readLe32(archive, static_cast<std::size_t>(result.tableOffset));
    checkTableSize(result.tableOffset, result.tableSize, archive.size(), archiveName);
    const auto first = archive.begin() + result.tableOffset + 4;
    std::vector<std::uint8_t> table(first, first + result.tableSize);
    scramblePakTable(table);
    result.records = decodePakTable(table, archiveName);
    return result;
}

void ReadPakDirectory(const std::string& archiveFile, Catalogue& catalogue, IProgress* progress)
{
    PakTable place;
    const std::vector<std::uint8_t> table = readTableBytes(archiveFile, place);
    // Decoded completely first: a damaged table adds nothing to the catalogue.
    const std::vector<RecordView> records = decodeTableViews(table, archiveFile);
    // Runs only after the whole table has decoded, so a damaged table leaves even the stamp
    // unrecorded.
    catalogue.noteArchiveStamp(archiveFile, place.stamp);
    if (progress)
        progress->setMaximum(std::max(0, place.tableSize - 5));
    std::size_t files = 0;
    for (const auto& rec : records)
        files += rec.isDirectory ? 0 : 1;
    PathIndex& index = catalogue.pathIndex();
    index.reserve(index.size() + files);
    TreeNode* dirNode = nullptr;
    std::string dirPath;
    // The index key of the current folder, ending in '\', followed by the current entry's part.
    std::string key;
    std::size_t dirKeyLength = 0;
    std::uint32_t dirEnd = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RecordView& rec = records[i];
        if (rec.isDirectory) {
            // Each directory record opens a new folder. The decoder always produces a directory
            // record first, so dirNode is set before any file is added.
            dirNode = catalogue.ForceDirNode(rec.name);
            dirPath.assign(rec.name);
            // A directory stored without a trailing '\' gets one, so its key joins file names as
            // "GRAPH\OBJ\x"; the empty root stays empty.
            if (!dirPath.empty() && dirPath.back() != '\\')
                dirPath += '\\';
            PathIndex::makeKeyInto(dirPath, key);
            dirKeyLength = key.size();
            dirEnd = rec.tableEnd;
        } else if (!ignoredName(rec.name)) {
            TreeNode* node = catalogue.AddEntryNode(rec.name, archiveFile, dirNode, rec.offset, rec.flags,
                                                    rec.uncompressedSize, rec.storedSize);
            // When AddEntryNode returns no new node, the node from lastUpdatedEntry is indexed
            // under the key instead, so a key is added either way.
            if (node == nullptr)
                node = catalogue.lastUpdatedEntry();
            // dirKeyLength marks where the folder part of key ends. It is passed with each file
            // name so the folder prefix is built once per directory record.
            PathIndex::appendKeyInto(rec.name, key, dirKeyLength);
            index.addKey(key, node);
        }
        // Progress moves to the directory's tableEnd after its last file record, or on a directory
        // with no files. Ignored files still count for this test.
        const bool lastOfDirectory = i + 1 == records.size() || records[i + 1].isDirectory;
        if (progress && lastOfDirectory)
            progress->setPosition(static_cast<int>(dirEnd));
    }
}

} // namespace dodari
