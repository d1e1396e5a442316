// cfg.ini, the localisation file, entries the catalogue never shows and the loose user files.
#include "sample_content.h"

namespace dodari::sample {

void addConfig(SampleGame& game)
{
    game.addEntry(kData, "default.ini", crlfText({"[GAME]", "difficulty=1"}), raw()); // an entry at the root
    game.addLooseFile("cfg.ini", crlfText({"[LANGUAGE]", "string=\"english\""}));
}

void addLocalisation(SampleGame& game)
{
    std::vector<std::string> lines = {"[goblin]", "string=\"Goblin\"", "", "[goblin_guard]", "string=\"Goblin guard\"", "",
                             "[goblin_chief]", "string=\"Goblin chief\"", "", "[human]", "string=\"Human\"", "",
                             "[human_guard]", "string=\"Town guard\"", "", "[human_smith]",
                             "string=\"Blacksmith*of the old town\"", "", "[player]", "string=\"Traveller\"", "",
                             "[torch]", "string=\"Torch\"", "", "[chest]", "string=\"Oak chest\"", ""};
    for (std::string& line : heraldTextKeys("english"))
        lines.push_back(std::move(line));
    game.addEntry(kSound, "LOCALISATION\\Utext_english.ini", utf16Text(lines));
}

// Entries the catalogue never shows.
void addIgnoredEntries(SampleGame& game)
{
    game.addEntry(kData, "GRAPH\\obj3d\\textures\\door_notes.DOC", crlfText({"design notes"}), raw());
    game.addEntry(kData, "GRAPH\\obj3d\\textures\\door_v1.old", crlfText({"previous door"}));
}

void addUserFiles(SampleGame& game)
{
    // Overrides the archive's class script; the folders are spelled in another case on disk.
    game.addLooseFile("graph/Obj3D/Interactive/npc/goblin_base/goblin_base.asl",
                      crlfText({"// Goblin class script, user's edit", "ON INIT {", "  SETNAME [goblin]",
                                "  SET_MATERIAL FLESH", "  LOADANIM IDLE \"human_idle\"", "  SETSCALE 80",
                                "  SETGROUP GOBLINS", "  ACCEPT", "}", "", "ON MAIN {", "  ACCEPT", "}"}));
    // Only on disk: joins the archive's folder in the catalogue (one spelling per folder on disk,
    // as a case-insensitive system would have it).
    game.addLooseFile("graph/Obj3D/textures/user_note.txt", crlfText({"a loose file no archive holds"}));
    game.addLooseFile("USER_MODS/mod_readme.txt", crlfText({"a folder only the user data has"}));
    // Never catalogued: a file at the top of the game folder and a dot-folder.
    game.addLooseFile("readme.txt", crlfText({"Orv Tenvar sample installation"}));
    game.addLooseFile(".backup/GRAPH/obj3d/textures/door.bmp", crlfText({"not a picture"}));
}

} // namespace dodari::sample
