#pragma once
// Storing one entry in an archive ("Compress to Pak", dodari-pak add): a new archive is created, an
// existing one is rewritten around the new or replaced entry, keeping its previous version as the
// ".~pak" backup beside it.
//
// Crash safety: the new archive is built under a temporary name in the archive's folder and flushed
// to the disk first. Only then does the old archive get its second name as the backup (a hard link,
// so no copy) and the new one move onto the archive's name in one rename. At every moment the
// archive's name holds the complete old or the complete new archive; after a failure the archive is
// untouched and no temporary file is left.
//
// An existing archive whose table is damaged, or whose data area has gaps or overlapping entries,
// is refused before anything is written.
#include <cstdint>
#include <string>
#include <vector>

namespace dodari {

class ArchiveFiles;
class IProgress;

struct PakWriteResult {
    bool created = false;       // there was no archive of that name before
    bool replaced = false;      // an entry of the same path was replaced
    std::string backup;         // the backup of the previous version (empty when created)
    std::int32_t offset = 0;    // where the entry's stored bytes start
    std::int32_t storedSize = 0;
};

// The archive's name with its extension replaced by ".~pak" (added when it has none).
std::string pakBackupName(const std::string& archiveFile);

// Implodes content and stores it as entryPath (a catalogue path such as GRAPH\obj3d\x\x.asl; a path
// without '\' goes into the archive's root directory record) in archiveFile, a native file name.
// Missing folders of a new archive are created. Progress: maximum and positions in bytes written.
// Throws ArchiveError naming the archive and the problem.
PakWriteResult WriteEntryToPak(const std::vector<std::uint8_t>& content, const std::string& archiveFile,
                               const std::string& entryPath, IProgress* progress = nullptr);

// The same over the given file operations.
PakWriteResult WriteEntryToPak(const std::vector<std::uint8_t>& content, const std::string& archiveFile,
                               const std::string& entryPath, ArchiveFiles& files, IProgress* progress);

} // namespace dodari
