/*
 * Fills the catalogue tree from archive tables. Both full loads empty the tree, read each archive
 * through ReadPakDirectory with loading_ raised, then sort the tree and the path index once.
 * ReloadPak instead merges one archive in reload mode. Every public call is bracketed by
 * ResetScope, so the views reset only once. The loads collect per-archive failures and return
 * them, while ReloadPak lets a failure propagate.
 */
#include "archive/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "archive/archive_error.h"
#include "archive/catalogue_internal.h"
#include "archive/pak_reader.h"
#include "archive/pak_search.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"

namespace fs = std::filesystem;

namespace dodari {

using namespace catalogue_detail;

// Tells the views once before and once after a change of the tree's shape, also when an
// exception passes.
struct Catalogue::ResetScope {
    explicit ResetScope(Catalogue& c) : cat(c)
    {
        if (cat.onBeginReset)
            cat.onBeginReset();
    }
    ~ResetScope()
    {
        if (cat.onEndReset)
            cat.onEndReset();
    }
    Catalogue& cat;
};

void Catalogue::loadArchiveList(const std::vector<std::string>& archiveFiles, IProgress* progress,
                                std::vector<ArchiveFailure>& failures)
{
    for (const auto& file : archiveFiles) {
        if (progress) {
            progress->setCaption(fileNameOf(file));
            progress->setPosition(0);
            progress->showIfHidden();
            progress->processEvents();
        }
        // A failing archive is recorded with its message and the loop goes on, so one unreadable
        // archive does not stop the rest.
        try {
            ReadPakDirectory(file, *this, progress);
        } catch (const std::exception& e) {
            failures.push_back({file, e.what()});
        }
    }
}

std::vector<ArchiveFailure> Catalogue::LoadCatalogue(const std::string& gameDir,
                                                     const std::vector<std::string>& args,
                                                     IProgress* progress)
{
    ResetScope reset(*this);
    reloadMode_ = false;
    loading_ = false;
    clearTree();
    gameDir_ = withTrailingSeparator(gameDir);
    std::vector<ArchiveFailure> failures;

    std::vector<std::string> archives;
    try {
        // Zero arguments and two or more arguments both search gameDir_ for "*.pak". A failed
        // search is reported against the argument or the game directory, and loading continues
        // with no archives.
        if (args.size() == 1) {
            std::string folder, pattern;
            splitFilePattern(args[0], folder, pattern);
            archives = findArchives(folder, pattern);
            if (archives.empty())
                failures.push_back({args[0], "no archive matches this name"});
        } else {
            archives = findArchives(gameDir_, "*.pak");
        }
    } catch (const std::exception& e) {
        failures.push_back({args.size() == 1 ? args[0] : gameDir_, e.what()});
    }

    dirList();
    loading_ = true;
    loadArchiveList(archives, progress, failures);

    // User files are scanned only when there are no arguments and the game directory is known,
    // starting at its root with depth 0.
    if (args.empty() && !gameDir_.empty()) {
        if (progress) {
            progress->setCaption("Searching user data");
            progress->setPosition(0);
            progress->showIfHidden();
            progress->processEvents();
        }
        try {
            scanUserData(gameDir_, std::string(), 0);
        } catch (const std::exception& e) {
            failures.push_back({gameDir_, std::string("user data: ") + e.what()});
        }
    }
    // Sorting happens once here rather than per entry, and it runs even when every archive failed.
    loading_ = false;
    dirs_.reset();
    sortTree();
    index_.sort();
    return failures;
}

std::vector<ArchiveFailure> Catalogue::LoadArchives(const std::string& gameDir,
                                                    const std::vector<std::string>& archiveFiles,
                                                    IProgress* progress)
{
    ResetScope reset(*this);
    reloadMode_ = false;
    loading_ = false;
    clearTree();
    gameDir_ = withTrailingSeparator(gameDir);
    std::vector<ArchiveFailure> failures;
    // The given names are read as they are, with no search and no user-data scan.
    dirList();
    loading_ = true;
    loadArchiveList(archiveFiles, progress, failures);
    loading_ = false;
    dirs_.reset();
    sortTree();
    index_.sort();
    return failures;
}

void Catalogue::ReloadPak(const std::string& archiveFile, IProgress* progress)
{
    // Declared before mode, so its end callback fires after ModeScope's destructor has sorted the
    // tree.
    ResetScope reset(*this);
    // Reload mode and a fresh directory list hold only while ReadPakDirectory runs. The destructor
    // drops both and sorts the tree, even when the read throws.
    struct ModeScope {
        explicit ModeScope(Catalogue& c) : cat(c)
        {
            cat.reloadMode_ = true;
            cat.dirs_ = std::make_unique<DirList>();
        }
        ~ModeScope()
        {
            cat.dirs_.reset();
            cat.reloadMode_ = false;
            cat.sortTree();
        }
        Catalogue& cat;
    } mode(*this);
    if (progress) {
        progress->setCaption("Reloading " + fileNameOf(archiveFile));
        progress->processEvents();
    }
    // Unlike in the loads, a read failure is not caught here; it reaches the caller after both
    // scopes have unwound.
    ReadPakDirectory(archiveFile, *this, progress);
}

} // namespace dodari
