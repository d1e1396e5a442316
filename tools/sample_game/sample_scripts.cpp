// Class and instance scripts of the characters and items, the player's script and a level script.
// Between them they use every construct the editor colours and the debugger runs: fused events
// (ordinary, "ON INIT", "ON INITEND", instance-only, a brace on its own line), labels with GOTO and
// GOSUB/RETURN, IF/ELSE with the brace at the end of the line and on a line of its own, variables of
// every prefix, strings, comments, and the commands that dress a character.
#include "sample_content.h"

// Variable prefixes outside ASCII, as Windows-1252 bytes. Kept as separate literals so that a name
// starting with a hex digit cannot run into the escape.
#define SECTION "\xA7"
#define POUND "\xA3"

namespace dodari::sample {

namespace {

// Instance scripts sit one folder below their class folder and reuse the class script's file name.
// For example, kHuman + "human_guard_0001\\human_base.asl" lies beside the class's own
// human_base.asl, and the goblin, torch and chest entries use the same layout.
const std::string kHuman = kNpc + "human_base\\";
const std::string kGoblin = kNpc + "goblin_base\\";

// Adds one human class script and three instance scripts to kData. The class and the smith use
// default options, the guard gets a 2048 dictionary and the ghost is stored raw.
void addHumanScripts(SampleGame& game)
{
    // ON INIT sets one variable of each of the six prefixes (SECTION, POUND, #, &, @, $), and ON
    // INITEND changes two of them, one by a fractional 2.5. MAIN keeps the IF brace on its line,
    // CHAT uses brace-less one-line IF/ELSE, and HIT puts every brace on its own line. The GOSUB
    // targets DRESS and GREET end in RETURN. BUSY has no RETURN and falls through into DONE, so
    // GOTO BUSY ends at DONE's ACCEPT.
    game.addEntry(kData, kHuman + "human_base.asl",
                  crlfText({
                      "// Human class script: every town folk and guard shares it.",
                      "ON INIT {",
                      "  SETNAME [human]",
                      "  SET_MATERIAL FLESH",
                      "  SET " SECTION "hits 12",
                      "  SET " POUND "tunic \"human_tunic_red\"",
                      "  SET #visits 0",
                      "  SET &mood 1",
                      "  SET @home 3",
                      "  SET $title \"citizen\"",
                      "  LOADANIM WALK \"human_walk\"",
                      "  LOADANIM WAIT \"human_idle\"",
                      "  SETGROUP HUMANS",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON INITEND {",
                      "  ++ #visits",
                      "  INC " SECTION "hits 2.5",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON MAIN {",
                      "  IF (SELF ISGROUP HUMANS) {",
                      "    GOSUB DRESS",
                      "  }",
                      "  ELSE {",
                      "    GOTO DONE",
                      "  }",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON CHAT {",
                      "  IF (#visits > 3) GOTO BUSY",
                      "  ELSE GOSUB GREET",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON HIT {",
                      "\tDEC " SECTION "hits 1 // a tab stands before the command",
                      "  IF (" SECTION "hits <= 0)",
                      "  {",
                      "    REFUSE",
                      "  }",
                      "  ELSE",
                      "  {",
                      "    PLAY \"footstep\"",
                      "  }",
                      "  ACCEPT",
                      "}",
                      "",
                      ">>DRESS",
                      "  TWEAK SKIN \"human_tunic\" \"~" POUND "tunic~\"",
                      "  RETURN",
                      "",
                      ">>GREET",
                      "  PLAY \"footstep\"",
                      "  RETURN",
                      "",
                      ">>BUSY",
                      "  SET $title \"busy\"",
                      ">>DONE",
                      "  ACCEPT",
                  }));

    // A guard: the whole body from the armour donor, a brace on its own line after ON INIT, an
    // event of its own and a label of its own.
    game.addEntry(kData, kHuman + "human_guard_0001\\human_base.asl",
                  crlfText({
                      "// Town guard at the north gate",
                      "ON INIT",
                      "{",
                      "  SETNAME [human_guard]",
                      "  TWEAK ALL \"full_armor\"",
                      "  SETGROUP GUARDS",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON INITEND {",
                      "  SET " POUND "tunic \"armor_steel\"",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON MAIN {",
                      "  // the guard's own part runs first, then the class part",
                      "  SETTRANSPARENCY 100",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON PATROL {",
                      "  IF (SELF ISGROUP GUARDS) GOTO ROUND",
                      "  ELSE REFUSE",
                      "  ACCEPT",
                      "}",
                      "",
                      ">>ROUND",
                      "  INC @steps 1",
                      "  SETGROUP -R GUARDS",
                      "  ACCEPT",
                  }),
                  dictionary(2048));

    // The smith: the armour's chest, another head and heavier leggings, a larger build.
    game.addEntry(kData, kHuman + "human_smith_0002\\human_base.asl",
                  crlfText({
                      "// Blacksmith of the old town",
                      "ON INIT {",
                      "  SETNAME [human_smith]",
                      "  TWEAK UPPER \"armor_chest\"",
                      "  TWEAK HEAD \"helmet_head\"",
                      "  TWEAK LEGS \"armor_leggings\"",
                      "  SETSCALE 115",
                      "  SET $title \"smith\"",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON CHAT {",
                      "  IF ($title == \"smith\") {",
                      "    PLAY \"footstep\"",
                      "  }",
                      "  ACCEPT",
                      "}",
                  }));

    // A ghost: see-through, a variable for the transparency, the armour's chest.
    game.addEntry(kData, kHuman + "human_ghost_0003\\human_base.asl",
                  crlfText({
                      "// The ghost in the crypt",
                      "ON INIT {",
                      "  SET " SECTION "alpha 50",
                      "  SETTRANSPARENCY " SECTION "alpha",
                      "  TWEAK TORSO \"armor_chest\"",
                      "  TWEAK UP_LO \"helmet_head\"",
                      "  SETGROUP GHOSTS",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON HIT {",
                      "  // ghosts take no hits: the class part never runs",
                      "  REFUSE",
                      "}",
                  }),
                  raw());
}

// Goblin scripts follow the human layout as shorter one-call literals. The class borrows the human
// idle animation, and the chief uses the negated test !ISGROUP. In the chief's USEMESH, the C++
// "\\\\" yields a doubled backslash inside the script's quoted string.
void addGoblinScripts(SampleGame& game)
{
    game.addEntry(kData, kGoblin + "goblin_base.asl",
                  crlfText({"// Goblin class script", "ON INIT {", "  SET_MATERIAL FLESH", "  SETNAME [goblin]",
                            "  LOADANIM IDLE \"human_idle\"", "  ACCEPT", "}", "", "ON MAIN {", "  ACCEPT", "}"}));
    // The sentry instance is compressed with a 2048 dictionary, while goblin_0002 below keeps the
    // default options.
    game.addEntry(kData, kGoblin + "goblin_0001\\goblin_base.asl",
                  crlfText({"ON INIT {", "  SETNAME [goblin_guard]", "  SETOBJECTTYPE SENTRY", "  ACCEPT", "}"}),
                  dictionary(2048));
    game.addEntry(kData, kGoblin + "goblin_0002\\goblin_base.asl",
                  crlfText({"ON INIT {", "  SETNAME [goblin]", "  SETSCALE 90", "  ACCEPT", "}"}));
    // The chief has a mesh of his own beside the class's.
    game.addEntry(kData, kGoblin + "goblin_chief_0003\\goblin_base.asl",
                  crlfText({"// The goblin chief", "ON INIT {", "  SETNAME [goblin_chief]",
                            "  USEMESH \"goblin_base\\\\goblin_chief.ftl\"", "  SETGROUP CHIEFS", "  ACCEPT", "}", "",
                            "ON MAIN {", "  IF (SELF !ISGROUP CHIEFS) REFUSE", "  ACCEPT", "}"}));
    // The same file in a second archive: the catalogue shows two sibling nodes.
    game.addEntry(kGraph, kGoblin + "goblin_base.asl",
                  crlfText({"// Goblin class script, patched copy", "ON INIT {", "  ACCEPT", "}"}));
}

// ON INIT calls GOSUB CLOTHES before its ACCEPT, and the CLOTHES label sits after the event's
// closing brace, ending in RETURN. The cape variable that CLOTHES names between tildes is set two
// lines before the GOSUB, so it already has a value when the label runs.
void addPlayerScript(SampleGame& game)
{
    // No mesh of its own: the player is shown with the human base mesh.
    game.addEntry(kData, kInteractive + "Player\\Player.asl",
                  crlfText({
                      "// The player",
                      "ON INIT {",
                      "  SETNAME [player]",
                      "  LOADANIM WALK \"human_walk\"",
                      "  LOADANIM WAIT \"human_idle\"",
                      "  TWEAK LOWER \"armor_leggings\"",
                      "  SET " POUND "cape \"human_tunic_red\"",
                      "  INVENTORY ADD \"provisions\\\\torch\\\\torch\"",
                      "  GOSUB CLOTHES",
                      "  ACCEPT",
                      "}",
                      "",
                      ">>CLOTHES",
                      "  TWEAK SKIN \"human_cape\" \"~" POUND "cape~\"",
                      "  SETSCALE 100",
                      "  RETURN",
                  }));
}

// Torch and chest each get a class script and one instance script in a subfolder, while the door
// has only one file. The sounds these scripts PLAY, footstep and door_open, are the WAVs that
// addSounds adds under SFX.
void addItemScripts(SampleGame& game)
{
    const std::string torch = kItems + "provisions\\torch\\";
    game.addEntry(kData, torch + "torch.asl",
                  crlfText({"// Torch: lit when taken", "ON INIT {", "  SETNAME [torch]", "  SET_MATERIAL WOOD",
                            "  SETGROUP LIGHTS", "  ACCEPT", "}", "", "ON ACTION {", "  PLAY \"footstep\"",
                            "  ACCEPT", "}"}));
    // The torch instance is stored raw, and like the guard it handles an event its class also
    // handles, here ON ACTION.
    game.addEntry(kData, torch + "torch_0001\\torch.asl",
                  crlfText({"ON INIT {", "  SETTRANSPARENCY 80", "  ACCEPT", "}", "", "ON ACTION {",
                            "  // the instance's part first, then the class's", "  INC #lit 1", "  ACCEPT", "}"}),
                  raw());

    const std::string chest = kItems + "container\\chest\\";
    // The class chest starts with $lock "closed", refuses ON ACTION while $lock is "closed", and
    // ON CLOSE sets it back to "closed".
    game.addEntry(kData, chest + "chest.asl",
                  crlfText({"// Oak chest", "ON INIT {", "  SETNAME [chest]", "  LOADANIM OPEN \"chest_open\"",
                            "  SET $lock \"closed\"", "  ACCEPT", "}", "", "ON ACTION {",
                            "  IF ($lock == \"closed\") REFUSE", "  ACCEPT", "}", "", "ON CLOSE {",
                            "  SET $lock \"closed\"", "  ACCEPT", "}"}));
    // The smithy chest overrides $lock to "open", with ON INIT's brace on its own line. ON ACTION
    // accepts inside the IF block only when the SECTION-prefixed gone variable equals 1 and
    // otherwise reaches REFUSE. It also adds the instance-only OPEN_WIDE event and is compressed
    // with a 1024 dictionary.
    game.addEntry(kData, chest + "chest_0001\\chest.asl",
                  crlfText({
                      "// The chest in the smithy: opens once the smith is gone",
                      "ON INIT",
                      "{",
                      "  SET $lock \"open\"",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON ACTION {",
                      "  IF (" SECTION "gone == 1) {",
                      "    ACCEPT",
                      "  }",
                      "  REFUSE",
                      "}",
                      "",
                      "ON OPEN_WIDE {",
                      "  SETSCALE 120",
                      "  ACCEPT",
                      "}",
                  }),
                  dictionary(1024));

    // The door script is stored raw, has no instance folder, and has no blank line between its two
    // events.
    game.addEntry(kData, kItems + "misc\\door\\door.asl",
                  crlfText({"ON INIT {", "  SET_MATERIAL WOOD", "  ACCEPT", "}", "ON ACTION {", "  PLAY \"door_open\"",
                            "  ACCEPT", "}"}),
                  raw());
}

} // namespace

// Adds the human, goblin, player and item scripts (all in kData except the patched goblin class
// copy in kGraph), then the level script.
void addScripts(SampleGame& game)
{
    addHumanScripts(game);
    addGoblinScripts(game);
    addPlayerScript(game);
    addItemScripts(game);
    // The level script goes into kGraph under a GRAPH\\levels path rather than beside the
    // character and item scripts.
    game.addEntry(kGraph, "GRAPH\\levels\\level11\\level11.asl",
                  crlfText({"ON INIT {", "  // level start", "  ACCEPT", "}"}));
}

} // namespace dodari::sample
