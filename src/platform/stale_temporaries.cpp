/*
 * Recognises temporary-file names that carry a process id, and deletes those files in one folder
 * when their process has ended. temporaryFileOwner parses a single name. removeStaleTemporaries
 * lists the folder, asks temporaryFileOwner for each entry's owner, and removes only regular files
 * owned by another process that no longer exists.
 */
#include "platform/stale_temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace dodari {

namespace {

bool allDigits(std::string_view s)
{
    // At most 18 digits, so the decimal value built from the string cannot overflow long long.
    if (s.empty() || s.size() > 18)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

long long temporaryFileOwner(std::string_view name)
{
    // The last occurrence of a tag counts, and everything after it must be digits, a dash, then
    // digits. "a.dat.part1234-7" gives 1234, while "a.part12x-7" fails both tags and gives 0.
    for (std::string_view tag : {std::string_view(".~new"), std::string_view(".part")}) {
        const auto at = name.rfind(tag);
        if (at == std::string_view::npos || at == 0)
            continue;
        const std::string_view rest = name.substr(at + tag.size());
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
            continue;
        long long pid = 0;
        for (char c : rest.substr(0, dash))
            pid = pid * 10 + (c - '0');
        return pid;
    }
    return 0;
}

std::size_t removeStaleTemporaries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    const long long self = static_cast<long long>(::getpid());
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long long pid = temporaryFileOwner(name);
        // Files named for this process are skipped, and so are names that carry no owner.
        if (pid <= 0 || pid == self)
            continue;
        // Only a process that is certainly gone: EPERM means it runs under another user.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        // lstat does not follow symbolic links, so only a regular file itself is ever unlinked.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace dodari
