/*
 * Finds archive files by matching each regular file name in one folder against a wildcard pattern,
 * then sorts the matches without regard to case and puts the folder back in front.
 * splitFilePattern gives a caller the folder and name halves that findArchives takes, and
 * matchesWildcard is the only filter findArchives applies.
 */
#include "archive/pak_search.h"

#include <algorithm>
#include <filesystem>

#include "archive/archive_error.h"
#include "platform/cp1252.h"

namespace fs = std::filesystem;

namespace dodari {

bool matchesWildcard(std::string_view pattern, std::string_view name)
{
    // Greedy matching with one back-track point: linear in practice, never exponential.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    // Worked example, pattern "A*C" against "abxc": 'A' matches 'a', the '*' records starP=1 and
    // starN=1, and 'C' then fails on 'b' and on 'x', each time restarting one name character
    // later, until it matches 'c' and both ends are reached.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiUpperChar(pattern[p]) == asciiUpperChar(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch after a '*', the star takes one more name character and matching
            // resumes just after the star.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void splitFilePattern(const std::string& pattern, std::string& folder, std::string& name)
{
    const auto sep = pattern.find_last_of("/\\");
    if (sep == std::string::npos) {
        folder.clear();
        name = pattern;
    } else {
        folder = pattern.substr(0, sep + 1);
        name = pattern.substr(sep + 1);
    }
}

std::vector<std::string> findArchives(const std::string& folder, std::string_view namePattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::directory_iterator it(dir, ec);
    if (ec)
        throw ArchiveError(folder.empty() ? std::string(".") : folder,
                           "cannot list the folder (" + ec.message() + ")");
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failing increment ends the listing with what was found so far instead of throwing.
        if (ec)
            break;
        std::error_code statEc;
        // An entry whose status cannot be read is skipped like any file that is not regular.
        if (!it->is_regular_file(statEc))
            continue;
        const std::string name = it->path().filename().string();
        if (matchesWildcard(namePattern, name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = asciiUpper(a), ub = asciiUpper(b);
        // Names equal apart from case fall back to byte order, so "A.PAK" sorts before "a.pak" and
        // the order is total.
        return ua != ub ? ua < ub : a < b;
    });
    // The folder is added only after sorting, so the sort compares bare file names.
    for (auto& name : names)
        name = folder + name;
    return names;
}

} // namespace dodari
