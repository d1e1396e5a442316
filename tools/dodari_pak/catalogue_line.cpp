/*
 * Prints one catalogue entry's path, converted to UTF-8 with control characters escaped, then a
 * tab and a mark when the entry has no archive or a loose file overrides it.
 */
#include "catalogue_line.h"

#include <cstdio>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/cp1252.h"
#include "terminal_text.h"

namespace dodari {

void printCatalogueEntry(const Catalogue& catalogue, const TreeNode* entry)
{
    const char* mark = "";
    if (entry->data->archive.empty())
        mark = "\t[user]";
    else if (!looseFileFor(catalogue, entry).empty())
        mark = "\t[loose]";
    std::printf("%s%s\n", printable(utf8FromCp1252(Catalogue::GetNodePath(entry))).c_str(), mark);
}

} // namespace dodari
