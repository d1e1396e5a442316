/*
 * Serialises archives. planPakTable groups input entries into directory and file records,
 * encodePakTable turns records into table bytes, and appendPakTable scrambles those bytes behind a
 * plain size word. writeArchive drives one pass: it plans the table, writes a four-byte
 * placeholder, then writes each file record's stored bytes in table order while filling in offsets
 * and sizes, and finally patches the placeholder with the table offset and appends the table.
 * buildPakArchive runs that pass into memory, and writePakArchive runs it into a locked file that
 * is committed at the end.
 */
#include "archive/pak_table_writer.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>

#include "archive/archive_error.h"
#include "archive/byte_order.h"
#include "archive/compression_adapter.h"
#include "archive/archive_lock.h"
#include "archive/file_io.h"
#include "platform/native_file.h"
#include "platform/stale_temporaries.h"
#include "archive/pak_key.h"
#include "archive/progress.h"
#include "platform/cp1252.h"

namespace dodari {

std::vector<std::uint8_t> encodePakTable(const std::vector<PakRecord>& records)
{
    std::vector<std::uint8_t> table;
    for (const auto& rec : records) {
        // Names are stored zero-terminated, so an embedded zero byte would cut the name short when
        // the table is read.
        if (rec.name.find('\0') != std::string::npos)
            throw ArchiveError(rec.name, "a name in an archive table cannot hold a zero byte");
        table.insert(table.end(), rec.name.begin(), rec.name.end());
        table.push_back(0);
        // A directory record carries only its file count; a file record carries offset, flags,
        // uncompressed size and stored size, in that order.
        if (rec.isDirectory) {
            appendLe32(table, rec.fileCount);
        } else {
            appendLe32(table, rec.offset);
            appendLe32(table, rec.flags);
            appendLe32(table, rec.uncompressedSize);
            appendLe32(table, rec.storedSize);
        }
    }
    // The size word S written in front of the table is a signed 32-bit value.
    if (table.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError("the directory table is larger than 2 GiB");
    return table;
}

void appendPakTable(std::vector<std::uint8_t>& out, const std::vector<PakRecord>& records)
{
    std::vector<std::uint8_t> table = encodePakTable(records);
    // Only the table body is scrambled; the size word in front of it stays plain.
    scramblePakTable(table);
    appendLe32(out, static_cast<std::int32_t>(table.size()));
    out.insert(out.end(), table.begin(), table.end());
}

namespace {

// Tree node that collects entry indexes per directory. Subfolders are keyed by their upper-cased
// name, so "Gfx" and "GFX" share one node and the map's order gives the subfolder order.
struct DirBuild {
    std::string name; // spelling of the first entry that named it
    std::vector<std::size_t> files;
    std::map<std::string, std::unique_ptr<DirBuild>> subdirs; // by upper-cased name
};

bool lessNoCase(const std::string& a, const std::string& b)
{
    // Names that differ only in case compare equal here, so the stable sort keeps their input
    // order.
    return asciiUpper(a) < asciiUpper(b);
}

std::vector<std::string> splitEntryPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        // Both separators are accepted. "GRAPH\obj3d\x.asl" gives {"GRAPH","obj3d","x.asl"}, while
        // "a//b", a leading separator or a trailing separator each give an empty component, which
        // is refused.
        if (c == '\\' || c == '/') {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    parts.push_back(std::move(current));
    for (const auto& part : parts)
        if (part.empty() || part.find('\0') != std::string::npos)
            throw ArchiveError(path, "invalid entry path (empty component or zero byte)");
    return parts;
}

// One directory record and its file records, sorted by name.
void emitOne(const DirBuild& dir, const std::string& path, const std::vector<PakInputEntry>& entries,
             std::vector<PakRecord>& records, std::vector<std::size_t>& entryOfRecord)
{
    PakRecord rec;
    rec.isDirectory = true;
    rec.name = path;
    // Counts only the files directly in this directory; subfolders get records of their own.
    rec.fileCount = static_cast<std::int32_t>(dir.files.size());
    records.push_back(rec);
    // A size_t of -1 marks a directory record, which has no entry behind it.
    entryOfRecord.push_back(static_cast<std::size_t>(-1));
    const std::vector<std::size_t>& files = dir.files;
    std::vector<std::string> names;
    for (std::size_t index : files) {
        const auto& p = entries[index].path;
        // The record name is the part after the last separator, or the whole path when there is
        // none.
        names.push_back(p.substr(p.find_last_of("\\/") == std::string::npos ? 0 : p.find_last_of("\\/") + 1));
    }
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lessNoCase(names[a], names[b]); });
    // Offset, flags and sizes are still zero here; writeArchive fills them in while it writes.
    for (std::size_t i : order) {
        PakRecord file;
        file.name = names[i];
        records.push_back(file);
        entryOfRecord.push_back(files[i]);
    }
}

// A directory and everything below it, depth first, one record per level. A loop with its own
// stack rather than recursion: a path may be nested deeper than the call stack allows.
void emit(const DirBuild& top, const std::string& topPath, const std::vector<PakInputEntry>& entries,
          std::vector<PakRecord>& records, std::vector<std::size_t>& entryOfRecord)
{
    // Used as a stack. Subfolders are pushed in reverse map order, so they pop in ascending
    // upper-case order, and each subtree is finished before its next sibling. A child's path is
    // the parent path plus its name plus '\', for example "GRAPH\" + "obj3d" + '\' =
    // "GRAPH\obj3d\".
    std::vector<std::pair<const DirBuild*, std::string>> pending{{&top, topPath}};
    while (!pending.empty()) {
        // The element is moved out before pop_back destroys it.
        auto [dir, path] = std::move(pending.back());
        pending.pop_back();
        emitOne(*dir, path, entries, records, entryOfRecord);
        for (auto it = dir->subdirs.rbegin(); it != dir->subdirs.rend(); ++it)
            pending.emplace_back(it->second.get(), path + it->second->name + '\\');
    }
}

} // namespace

std::vector<PakRecord> planPakTable(const std::vector<PakInputEntry>& entries, std::vector<std::size_t>& entryOfRecord)
{
    DirBuild root;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto parts = splitEntryPath(entries[i].path);
        DirBuild* dir = &root;
        // Every component but the last finds or creates a directory node; the first spelling met
        // becomes that directory's name.
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
            auto& slot = dir->subdirs[asciiUpper(parts[k])];
            if (!slot) {
                slot = std::make_unique<DirBuild>();
                slot->name = parts[k];
            }
            dir = slot.get();
        }
        dir->files.push_back(i);
    }
    std::vector<PakRecord> records;
    entryOfRecord.clear();
    // Root entries get one record with an empty name, and only when there are any.
    if (!root.files.empty()) {
        // The copy holds only the root's files, with no subfolders, so each top-level folder is
        // emitted separately below with its own path instead of beneath the root record.
        DirBuild rootFiles;
        rootFiles.files = root.files;
        emit(rootFiles, std::string(), entries, records, entryOfRecord);
    }
    for (const auto& [upper, sub] : root.subdirs)
        emit(*sub, sub->name + '\\', entries, records, entryOfRecord);
    return records;
}

namespace {

// Produces the stored form of one entry and fills its record's numbers (offset excepted).
std::vector<std::uint8_t> storedForm(const PakInputEntry& entry, const PakEntryOptions& options, PakRecord& rec)
{
    // An entry without a read function is stored as empty content.
    std::vector<std::uint8_t> content = entry.read ? entry.read() : std::vector<std::uint8_t>{};
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError(entry.path, "entry larger than 2 GiB");
    // Raw bytes that begin like an imploded stream would be decompressed by every reader: such
    // entries are imploded even when raw storage was asked for.
    if (options.store && !looksImploded(content.data(), content.size())) {
        // Raw storage sets flags to 0 and leaves uncompressedSize at 0; storedSize carries the
        // length.
        rec.flags = 0;
        rec.uncompressedSize = 0;
        rec.storedSize = static_cast<std::int32_t>(content.size());
        return content;
    }
    std::vector<std::uint8_t> packed;
    ImplodeStream(content, packed, options.dictSize, options.level);
    if (packed.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError(entry.path, "compressed entry larger than 2 GiB");
    // Flags 1 marks an imploded entry, which records both sizes.
    rec.flags = 1;
    rec.uncompressedSize = static_cast<std::int32_t>(content.size());
    rec.storedSize = static_cast<std::int32_t>(packed.size());
    return packed;
}

template <typename Sink>
void writeArchive(const std::vector<PakInputEntry>& entries, const PakEntryOptions& defaults, IProgress* progress,
                  Sink& sink)
{
    std::vector<std::size_t> entryOfRecord;
    std::vector<PakRecord> records = planPakTable(entries, entryOfRecord);
    if (progress)
        progress->setMaximum(static_cast<int>(entries.size()));
    // Placeholder for the table offset T, which is known only once every entry has been written.
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    sink.write(zero);
    std::uint64_t pos = 4;
    int done = 0;
    // The loop walks records rather than entries, so data lands in table order without gaps. The
    // first entry starts at 4; if it is 10 bytes long, the next starts at 14.
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (records[r].isDirectory)
            continue;
        const PakInputEntry& entry = entries[entryOfRecord[r]];
        if (progress) {
            progress->setCaption(entry.path);
            progress->setPosition(done);
        }
        const std::vector<std::uint8_t> stored = storedForm(entry, entry.options.value_or(defaults), records[r]);
        // The check comes before the write, so the cast of the offset to int32 below cannot
        // overflow.
        if (pos + stored.size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw ArchiveError(entry.path, "the archive would grow past 2 GiB");
        records[r].offset = static_cast<std::int32_t>(pos);
        sink.write(stored);
        pos += stored.size();
        ++done;
    }
    std::vector<std::uint8_t> tail;
    appendPakTable(tail, records);
    // The whole file, table included, must stay within the signed 32-bit range.
    if (pos + tail.size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError("the archive would grow past 2 GiB");
    std::uint8_t t[4];
    // T is the end of the last entry, where the table begins. writeAt(0) overwrites the
    // placeholder.
    storeLe32(t, 0, static_cast<std::int32_t>(pos));
    sink.writeAt(0, t);
    sink.write(tail);
    if (progress)
        progress->setPosition(done);
}

struct MemorySink {
    std::vector<std::uint8_t> bytes;
    void write(std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void writeAt(std::size_t offset, std::span<const std::uint8_t> b)
    {
        // Overwrites bytes that already exist and never extends the vector; writeArchive calls it
        // only at offset 0, after the placeholder has been written.
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
};

} // namespace

std::vector<std::uint8_t> buildPakArchive(const std::vector<PakInputEntry>& entries, const PakEntryOptions& defaults,
                                          IProgress* progress)
{
    MemorySink sink;
    writeArchive(entries, defaults, progress, sink);
    return std::move(sink.bytes);
}

void writePakArchive(const std::string& givenArchive, const std::vector<PakInputEntry>& entries,
                     const PakEntryOptions& defaults, IProgress* progress)
{
    std::string archiveFile;
    try {
        // Links are followed, so the archive that gets written is the one the link points to, not
        // the link itself.
        archiveFile = followLinks(givenArchive); // a symbolic link keeps pointing at the archive
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
    if (isSpecialFile(archiveFile) && !std::filesystem::is_directory(archiveFile))
        throw ArchiveError(givenArchive, "is not a regular file (a named pipe, device or socket)");
    const auto folder = std::filesystem::path(archiveFile).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        // Errors from creating the folder are ignored here.
        std::filesystem::create_directories(folder, ec);
    }
    // The lock is held until the function returns, so it covers the stale-temporary cleanup, the
    // write and the commit.
    const FileLock lock = lockArchiveForWriting(archiveFile);
    removeStaleTemporaries(folder.empty() ? std::string(".") : folder.string());
    AtomicFileWriter writer(archiveFile, AtomicFileWriter::Durability::Always);
    try {
        writeArchive(entries, defaults, progress, writer);
    } catch (const ArchiveError& e) {
        // A message that already begins with the archive path is rethrown as it is; any other is
        // rethrown as an ArchiveError naming the archive file.
        const std::string what = e.what();
        if (what.rfind(archiveFile, 0) == 0)
            throw;
        throw ArchiveError(archiveFile, what);
    }
    // Reached only when writeArchive did not throw; on an exception, commit is never called.
    writer.commit();
}

} // namespace dodari
