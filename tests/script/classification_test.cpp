/*
 * Tests tokeniseLine, which splits one script line into runs and registers any label in a
 * LabelList under its line number. In each run a style item (colour, style flags, cursor) precedes
 * a text item that carries a token kind. classify flattens a record into Tok values by carrying
 * the latest style onto each following text run and dropping blank runs, so each parameterised
 * case lists only its visible tokens. Further tests check pixel placement under the fixed-pitch
 * list font, inherited lines that hold only text runs, blank lines, and label registration.
 */
#include <gtest/gtest.h>

#include "script/label_list.h"
#include "script/line_tokeniser.h"
#include "script/list_font.h"
#include "script/script_colours.h"
#include "script/token_kind.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using namespace script_colours;

// One classified (non-blank) token as a test writes it.
struct Tok {
    std::string text;
    AslColour colour;
    // With these defaults a case writes {"x", Text} for a plain token; only colour must always be
    // given.
    std::uint8_t style = AslStyleNone;
    ScriptCursor cursor = ScriptCursor::Default;
    std::uint8_t kind = TokenOther;
};

// Comparing all five fields makes any difference fail. PrintTo prints the colour in hex so gtest
// failure messages are readable.
bool operator==(const Tok& a, const Tok& b)
{
    return a.text == b.text && a.colour == b.colour && a.style == b.style && a.cursor == b.cursor &&
           a.kind == b.kind;
}

void PrintTo(const Tok& t, std::ostream* os)
{
    *os << "{\"" << t.text << "\" colour=" << std::hex << t.colour << std::dec
        << " style=" << int(t.style) << " cursor=" << int(t.cursor) << " kind=" << int(t.kind) << "}";
}

constexpr AslColour Text = aslRgb(0, 0, 0);
constexpr ScriptCursor NoCur = ScriptCursor::None;
constexpr ScriptCursor Hand = ScriptCursor::HandPoint;
// Short aliases keep each expected token on one line.
constexpr std::uint8_t B = AslStyleBold, I = AslStyleItalic, U = AslStyleUnderline;

struct ClassifyCase {
    const char* name;
    std::string line;
    std::vector<Tok> tokens;
};

// modelLine is the line number passed through with the line and recorded for any label it defines.
// A null record, as for an all-blank line, yields an empty list.
std::vector<Tok> classify(const std::string& line, LabelList& labels, int modelLine = 0)
{
    test::ensureGuiApp();
    const ListFont font(ListFont::standard().font(), Qt::black);
    auto rec = tokeniseLine({line, modelLine, false, false}, font, labels);
    std::vector<Tok> out;
    if (!rec)
        return out;
    TASL_Fonte style;
    for (const AslItem& item : rec->items) {
        if (const auto* f = std::get_if<TASL_Fonte>(&item)) {
            style = *f;
            continue;
        }
        const auto& s = std::get<TASL_String>(item);
        // Blank runs stay in the record to keep spacing; a run whose first character is a blank is
        // skipped here.
        if (s.text[0] != ' ')
            out.push_back({s.text, style.colour, style.style, style.cursor, s.kind});
    }
    return out;
}

class Classification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classification, ColoursStylesCursorsKinds)
{
    LabelList labels;
    EXPECT_EQ(classify(GetParam().line, labels), GetParam().tokens);
}

// Each case's name becomes the test name suffix, so a failure names the line that broke.
INSTANTIATE_TEST_SUITE_P(
    Lines, Classification,
    ::testing::Values(
        ClassifyCase{"comment_only", "// dresses the goblin",
                     {{"//", Grey, I}, {"dresses", Grey, I}, {"the", Grey, I}, {"goblin", Grey, I}}},
        ClassifyCase{"if_goto",
                     "IF (\xA7x == 1) GOTO next",
                     {{"IF", Text, B},
                      {"(", Red},
                      {"\xA7x", Purple, 0, NoCur, TokenVariable},
                      {"==", Red},
                      {"1", Navy},
                      {")", Red},
                      {"GOTO", Text, B},
                      {"next", Blue, B, Hand, TokenLabel}}},
        ClassifyCase{"quoted_string_with_blanks", "SPEAK \"a b c\" x",
                     {{"SPEAK", Text}, {"\"a b c\"", Green}, {"x", Text}}},
        ClassifyCase{"unclosed_quote", "SPEAK \"a (b c", {{"SPEAK", Text}, {"\"a (b c", Green}}},
        ClassifyCase{"set_dollar_name", "SET $name 1",
                     {{"SET", Text}, {"$name", Purple, 0, NoCur, TokenVariable}, {"1", Navy}}},
        ClassifyCase{"set_quoted_value_then_plain", "SET \xA3who \"bob\" end",
                     {{"SET", Text},
                      {"\xA3who", Purple, 0, NoCur, TokenVariable},
                      {"\"bob\"", Green},
                      {"end", Text}}},
        ClassifyCase{"dollar_is_not_a_prefix", "INC $x #y",
                     {{"INC", Text}, {"$x", Text}, {"#y", Purple, 0, NoCur, TokenVariable}}},
        ClassifyCase{"every_prefix", "& @ ^ ~ \xA3 \xA7",
                     {{"&", Purple, 0, NoCur, 9}, {"@", Purple, 0, NoCur, 9}, {"^", Purple, 0, NoCur, 9},
                      {"~", Purple, 0, NoCur, 9}, {"\xA3", Purple, 0, NoCur, 9},
                      {"\xA7", Purple, 0, NoCur, 9}}},
        ClassifyCase{"event_header", "ON INIT {",
                     {{"ON", Navy, B}, {"INIT", Navy, B}, {"{", Navy, B}}},
        ClassifyCase{"brace_ends_on_run", "on load { x",
                     {{"on", Navy, B}, {"load", Navy, B}, {"{", Navy, B}, {"x", Text}}},
        ClassifyCase{"label", ">>start here", {{">>start", Blue, B}, {"here", Blue, B}}},
        ClassifyCase{"text_key", "SPEAK [goblin_hello]",
                     {{"SPEAK", Text}, {"[goblin_hello]", DarkGreen, U, NoCur, TokenTextKey}}},
        ClassifyCase{"gosub_replaceme", "GOSUB sub REPLACEME other",
                     {{"GOSUB", Text, B}, {"sub", Blue, B, Hand, TokenLabel},
                      {"REPLACEME", Text, B}, {"other", Blue, B, Hand, TokenLabel}}},
        ClassifyCase{"play_quoted_and_word", "PLAY -o \"door_open\" squeak",
                     {{"PLAY", Text}, {"-o", Text}, {"\"door_open\"", DarkGreen, U, NoCur, TokenSound},
                      {"squeak", DarkGreen, U, NoCur, TokenSound}}},
        ClassifyCase{"ambiance", "AMBIANCE \"ambient_cave\"",
                     {{"AMBIANCE", Text}, {"\"ambient_cave\"", DarkGreen, U, NoCur, TokenSound}}},
        ClassifyCase{"inventory", "INVENTORY ADD \"key_base\"",
                     {{"INVENTORY", Text}, {"ADD", Text},
                      {"\"key_base\"", Green, 0, NoCur, TokenInventoryItem}}},
        ClassifyCase{"inventory_skin", "INVENTORY SKIN \"key_pic\"",
                     {{"INVENTORY", Text}, {"SKIN", Text},
                      {"\"key_pic\"", Green, 0, NoCur, TokenInventoryPicture}}},
        ClassifyCase{"usemesh", "USE_MESH \"goblin_base\\goblin_base.teo\"",
                     {{"USE_MESH", Text},
                      {"\"goblin_base\\goblin_base.teo\"", DarkGreen, U, Hand, TokenMesh}}},
        ClassifyCase{"loadanim_word_then_path", "LOADANIM WALK \"goblin_walk\"",
                     {{"LOADANIM", Text}, {"WALK", Text},
                      {"\"goblin_walk\"", DarkGreen, U, Hand, TokenAnimation}}},
        ClassifyCase{"loadanim_two_quoted", "LOAD_ANIM \"walk\" \"goblin_walk\"",
                     {{"LOAD_ANIM", Text}, {"\"walk\"", Text},
                      {"\"goblin_walk\"", DarkGreen, U, Hand, TokenAnimation}}},
        ClassifyCase{"tweak_body_part", "TWEAK HEAD \"goblin_head\" \"x\"",
                     {{"TWEAK", Text}, {"HEAD", Text},
                      {"\"goblin_head\"", DarkGreen, U, Hand, TokenMesh}, {"\"x\"", Green}}},
        ClassifyCase{"tweak_skin", "TWEAK SKIN \"old_tex\" \"new_tex\" \"z\"",
                     {{"TWEAK", Text}, {"SKIN", Text},
                      {"\"old_tex\"", DarkGreen, U, NoCur, TokenTexture},
                      {"\"new_tex\"", DarkGreen, U, NoCur, TokenTexture}, {"\"z\"", Green}}},
        ClassifyCase{"body_part_word_outside_tweak", "SENDEVENT ALL \"x\"",
                     {{"SENDEVENT", Text}, {"ALL", Text}, {"\"x\"", Green}}},
        // Argument contexts stay open across a jump target and an ON header, and close at a SET value.
        ClassifyCase{"sound_after_a_jump_target", "PLAY GOTO there \"snd\"",
                     {{"PLAY", Text}, {"GOTO", Text, B}, {"there", Blue, B, Hand, TokenLabel},
                      {"\"snd\"", DarkGreen, U, NoCur, TokenSound}}},
        ClassifyCase{"sound_after_an_on_header", "PLAY ON x { \"snd\"",
                     {{"PLAY", Text}, {"ON", Navy, B}, {"x", Navy, B}, {"{", Navy, B},
                      {"\"snd\"", DarkGreen, U, NoCur, TokenSound}}},
        ClassifyCase{"set_value_closes_the_contexts", "PLAY SET #a 1 \"snd\"",
                     {{"PLAY", Text}, {"SET", Text}, {"#a", Purple, 0, NoCur, TokenVariable}, {"1", Navy},
                      {"\"snd\"", Green}}},
        ClassifyCase{"tweak_part_mesh_closes_the_contexts", "TWEAK HEAD \"m\" SKIN \"t\"",
                     {{"TWEAK", Text}, {"HEAD", Text}, {"\"m\"", DarkGreen, U, Hand, TokenMesh},
                      {"SKIN", Text}, {"\"t\"", Green}}},
        // A sound wants a closed string; a number falls to the item; a dash word is an option that
        // still names the animation.
        ClassifyCase{"sound_before_item_then_number_item", "INVENTORY PLAY \"x\" 3",
                     {{"INVENTORY", Text}, {"PLAY", Text}, {"\"x\"", DarkGreen, U, NoCur, TokenSound},
                      {"3", Navy, 0, NoCur, TokenInventoryItem}}},
        ClassifyCase{"dash_word_names_the_animation_under_play", "PLAY LOADANIM -o walk \"w\" \"x",
                     {{"PLAY", Text}, {"LOADANIM", Text}, {"-o", Text},
                      {"walk", DarkGreen, U, NoCur, TokenSound}, {"\"w\"", DarkGreen, U, NoCur, TokenSound},
                      {"\"x", DarkGreen, U, Hand, TokenAnimation}}},
        // A comment or a label takes the place of a jump target or of the rest of an ON header.
        ClassifyCase{"comment_instead_of_a_jump_target", "GOTO //x y",
                     {{"GOTO", Text, B}, {"//x", Grey, I}, {"y", Grey, I}}},
        ClassifyCase{"label_then_comment_in_an_on_header", "ON >>lab // c",
                     {{"ON", Navy, B}, {">>lab", Blue, B}, {"//", Grey, I}, {"c", Grey, I}}},
        ClassifyCase{"set_name_takes_anything", "SET //x \"v\"",
                     {{"SET", Text}, {"//x", Purple, 0, NoCur, TokenVariable}, {"\"v\"", Green}}},
        ClassifyCase{"comparison_operators", "IF (#a < 2) ACCEPT ELSE RETURN",
                     {{"IF", Text, B}, {"(", Red}, {"#a", Purple, 0, NoCur, 9}, {"<", Red},
                      {"2", Navy}, {")", Red}, {"ACCEPT", Text, B}, {"ELSE", Text, B},
                      {"RETURN", Text, B}}}),
    [](const ::testing::TestParamInfo<ClassifyCase>& info) { return std::string(info.param.name); });

// The label is stored upper-cased and without its >> prefix, with the line passed as modelLine.
// find matches regardless of case, so "start_here" returns 7.
TEST(Classification, LabelIsRegisteredWithItsLine)
{
    LabelList labels;
    classify("  >>Start_Here  // the top", labels, 7);
    ASSERT_EQ(labels.size(), 1u);
    // The name alone, as GOTO writes it, so that navigation finds it.
    EXPECT_EQ(labels.entries()[0].name, "START_HERE");
    EXPECT_EQ(labels.entries()[0].line, 7);
    EXPECT_EQ(labels.find("start_here"), 7);
}

// "SET \xA7x  1" gives five text runs: "SET", " ", the prefixed name, "  " and "1"; the double
// blank stays one run. Each run is its character count times charWidth wide and starts where the
// previous one ended. With a style item before each run there are 10 items, styles at the even
// indices.
TEST(Classification, RunsArePlacedEndToEndInPixels)
{
    test::ensureGuiApp();
    const ListFont& font = ListFont::standard();
    LabelList labels;
    auto rec = tokeniseLine({"SET \xA7x  1", 0, false, false}, font, labels);
    ASSERT_TRUE(rec);
    int x = 0;
    int texts = 0;
    for (const AslItem& item : rec->items) {
        if (const auto* s = std::get_if<TASL_String>(&item)) {
            EXPECT_EQ(s->xStart, x);
            EXPECT_EQ(s->xEnd - s->xStart, static_cast<int>(s->text.size()) * font.charWidth()) << s->text;
            x = s->xEnd;
            ++texts;
        }
    }
    EXPECT_EQ(texts, 5);
    // Own lines alternate style run and text run.
    ASSERT_EQ(rec->items.size(), 10u);
    for (std::size_t i = 0; i < rec->items.size(); ++i)
        EXPECT_EQ(std::holds_alternative<TASL_Fonte>(rec->items[i]), i % 2 == 0);
}

// The inherited and breakpoint flags pass through unchanged. "GOTO far" yields three text runs
// ("GOTO", " ", "far") with no style items, yet "far" still gets TokenLabel.
TEST(Classification, InheritedLinesHoldTextRunsOnly)
{
    test::ensureGuiApp();
    LabelList labels;
    auto rec = tokeniseLine({"GOTO far", 0, true, true}, ListFont::standard(), labels);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->inherited);
    EXPECT_TRUE(rec->breakpoint);
    ASSERT_EQ(rec->items.size(), 3u);
    for (const AslItem& item : rec->items)
        EXPECT_TRUE(std::holds_alternative<TASL_String>(item));
    EXPECT_EQ(std::get<TASL_String>(rec->items[2]).kind, TokenLabel);
}

// A blank line of the script's own gives no record, but an inherited blank line still gives one
// with no items.
TEST(Classification, BlankLines)
{
    test::ensureGuiApp();
    LabelList labels;
    EXPECT_EQ(tokeniseLine({"   ", 0, false, false}, ListFont::standard(), labels), nullptr);
    auto inherited = tokeniseLine({"  ", 0, true, false}, ListFont::standard(), labels);
    ASSERT_TRUE(inherited);
    EXPECT_TRUE(inherited->items.empty());
}

// Narrow and wide letters measure the same, and each high byte counts as one character width; rows
// are 16 pixels and the font is 12 pixels.
TEST(Classification, ListFontIsFixedPitch)
{
    test::ensureGuiApp();
    const ListFont& font = ListFont::standard();
    EXPECT_GT(font.charWidth(), 0);
    EXPECT_EQ(font.textWidth("iiii"), font.textWidth("MMMM"));
    EXPECT_EQ(font.textWidth("\xA3\xA7"), 2 * font.charWidth());
    EXPECT_EQ(font.rowHeight(), 16);
    EXPECT_EQ(font.font().pixelSize(), 12);
}

} // namespace
} // namespace dodari
