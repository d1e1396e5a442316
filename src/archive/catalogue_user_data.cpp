// The user data: loose files in the game directory's subfolders that no archive holds.
#include "archive/catalogue.h"

#include <algorithm>
#include <filesystem>

#include "archive/catalogue_internal.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"

namespace fs = std::filesystem;

namespace dodari {

using namespace catalogue_detail;

void Catalogue::scanUserData(const std::string& nativeDir, const std::string& relDir, int depth)
{
    if (depth > kMaxScanDepth)
        return;
    std::error_code ec;
    fs::directory_iterator it(fs::path(nativeDir), ec);
    if (ec)
        return; // unlistable folders are ignored
    struct Item {
        std::string native;
        std::string name; // catalogue spelling
        bool directory;
    };
    std::vector<Item> items;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string native = it->path().filename().string();
        if (native.empty() || native[0] == '.')
            continue;
        std::string name = catalogueNameFromNative(native);
        if (name.find('\\') != std::string::npos)
            continue;
        std::error_code statEc;
        if (it->is_directory(statEc))
            items.push_back({std::move(native), std::move(name), true});
        else if (!statEc && it->is_regular_file(statEc))
            items.push_back({std::move(native), std::move(name), false});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    for (const auto& item : items) {
        if (item.directory) {
            scanUserData(withTrailingSeparator(nativeDir) + item.native, relDir + item.name + '\\', depth + 1);
            continue;
        }
        if (relDir.empty())
            continue; // loose files at the top of the game directory are not game data
        const std::string path = relDir + item.name;
        if (TreeHasPath(path))
            continue; // the archive entry stands for it; reading the entry takes the loose file
        TreeNode* dirNode = ForceDirNode(relDir);
        TreeNode* node = addChild(dirNode, item.name, std::unique_ptr<TOrvNode>(new (arena_) TOrvNode));
        index_.add(path, node);
    }
}

} // namespace dodari
