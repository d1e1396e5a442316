#pragma once
// The generated sample game, written once per test program into a temporary folder and loaded as
// the viewer loads it.
#include <QTemporaryDir>
#include <string>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "sample_game.h"
#include "script_test_support.h"

namespace dodari::test {

inline Catalogue& sampleCatalogue()
{
    static QTemporaryDir dir;
    static Catalogue catalogue;
    static bool loaded = false;
    if (!loaded) {
        ensureGuiApp();
        sample::SampleGame game;
        sample::buildSampleGame(game);
        const std::string root = dir.path().toStdString() + "/game";
        game.write(root);
        catalogue.LoadCatalogue(root, {}, nullptr);
        loaded = true;
    }
    return catalogue;
}

inline std::vector<std::uint8_t> sampleEntry(const std::string& path)
{
    Catalogue& c = sampleCatalogue();
    const TreeNode* node = c.FindTreeNode(path);
    if (!node)
        throw std::runtime_error("no sample entry " + path);
    return ReadEntryData(c, node);
}

} // namespace dodari::test
