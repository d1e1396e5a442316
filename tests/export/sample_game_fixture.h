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

// The folder of the game (written on first use).
inline const std::string& sampleGameDir()
{
    static QTemporaryDir dir;
    static const std::string root = [] {
        ensureGuiApp();
        sample::SampleGame game;
        sample::buildSampleGame(game);
        const std::string r = dir.path().toStdString() + "/game";
        game.write(r);
        return r;
    }();
    return root;
}

inline Catalogue& sampleCatalogue()
{
    static Catalogue catalogue;
    static bool loaded = false;
    if (!loaded) {
        catalogue.LoadCatalogue(sampleGameDir(), {}, nullptr);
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
