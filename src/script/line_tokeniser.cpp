#include "script/line_tokeniser.h"

#include "script/label_list.h"
#include "script/list_font.h"
#include "script/script_colours.h"
#include "script/script_text.h"
#include "script/token_kind.h"
#include "script/tokeniser.h"

namespace dodari {

namespace {

using namespace script_colours;

// The colouring of a line is a state machine over its tokens (blanks are not tokens here).
//
// The mode says what the next token is read as. Comments and labels run to the end of the line; a
// SET takes its variable name and its value; GOTO, GOSUB and REPLACEME take one label; an ON header
// runs to its brace; an unclosed string to the end of the line. Everything else is code.
//
// In code, keywords open argument contexts (PLAY: a sound follows, USEMESH: a mesh, ...) that stay
// open over the rest of the line, across a jump target or an ON header, until a SET value, a TWEAK
// part's mesh or a TWEAK SKIN's second texture closes them all. They decide what a quoted or
// numeric argument, or a bare word, links to.
enum class Mode : std::uint8_t { Code, SetName, SetValue, String, Comment, Label, GotoTarget, OnHeader };

// What a token is, by its text alone; tested in this order.
enum class Token : std::uint8_t {
    CommentStart, // "//..."
    LabelStart,   // ">>..."
    OnWord,       // ON
    Brace,        // "{" or "}" first
    Bracket,      // "[" or "]" first: a localised-text key
    Operator,     // "(", ")", "<", "=" or ">" first
    Quoted,       // '"' first
    Number,       // a digit first
    Variable,     // a variable prefix first
    Word,         // anything else: a keyword or a plain word
    Any,          // (in the table below: every token)
};

// How a token is painted.
enum class Paint : std::uint8_t {
    Variable,  // purple, no cursor: the name after SET or a prefixed variable
    SetValue,  // green when quoted, else navy
    String,    // green
    Comment,   // grey italic
    Label,     // blue bold; entering the label records it in the label list
    LabelLink, // blue bold hand: the target of a jump
    Header,    // navy bold: ON headers and braces
    TextKey,   // dark green underlined
    Operator,  // red
    Argument,  // by the open argument contexts (argumentRules)
    Keyword,   // by the keyword table (keywordRules)
};

struct Transition {
    Mode mode;
    Token token;
    Paint paint;
    Mode next;
};

// The first row matching the mode and the token applies.
constexpr Transition kTransitions[] = {
    // mode            token                  paint              next
    {Mode::SetName,    Token::Any,            Paint::Variable,   Mode::SetValue},
    {Mode::SetValue,   Token::Any,            Paint::SetValue,   Mode::Code}, // closes every context
    {Mode::String,     Token::Any,            Paint::String,     Mode::String}, // a closing quote returns to code
    {Mode::Comment,    Token::Any,            Paint::Comment,    Mode::Comment},
    {Mode::Label,      Token::CommentStart,   Paint::Comment,    Mode::Comment},
    {Mode::Label,      Token::Any,            Paint::Label,      Mode::Label},
    {Mode::GotoTarget, Token::CommentStart,   Paint::Comment,    Mode::Comment},
    {Mode::GotoTarget, Token::LabelStart,     Paint::Label,      Mode::Label},
    {Mode::GotoTarget, Token::Any,            Paint::LabelLink,  Mode::Code},
    {Mode::OnHeader,   Token::CommentStart,   Paint::Comment,    Mode::Comment},
    {Mode::OnHeader,   Token::LabelStart,     Paint::Label,      Mode::Label},
    {Mode::OnHeader,   Token::Brace,          Paint::Header,     Mode::Code},
    {Mode::OnHeader,   Token::Any,            Paint::Header,     Mode::OnHeader},
    {Mode::Code,       Token::CommentStart,   Paint::Comment,    Mode::Comment},
    {Mode::Code,       Token::LabelStart,     Paint::Label,      Mode::Label},
    {Mode::Code,       Token::OnWord,         Paint::Header,     Mode::OnHeader},
    {Mode::Code,       Token::Brace,          Paint::Header,     Mode::Code},
    {Mode::Code,       Token::Bracket,        Paint::TextKey,    Mode::Code},
    {Mode::Code,       Token::Operator,       Paint::Operator,   Mode::Code},
    {Mode::Code,       Token::Quoted,         Paint::Argument,   Mode::Code}, // an unclosed string goes on to its end
    {Mode::Code,       Token::Number,         Paint::Argument,   Mode::Code},
    {Mode::Code,       Token::Variable,       Paint::Variable,   Mode::Code},
    {Mode::Code,       Token::Word,           Paint::Keyword,    Mode::Code}, // a keyword may choose another mode
};

// Argument contexts, open at once in any combination.
enum Context : std::uint16_t {
    None = 0,
    Play = 1 << 0,          // PLAY or AMBIANCE: a sound
    Inventory = 1 << 1,     // INVENTORY: an item
    InventorySkin = 1 << 2, // INVENTORY ... SKIN: an item picture
    UseMesh = 1 << 3,       // USEMESH: a mesh
    LoadAnim = 1 << 4,      // LOADANIM: an animation name, then its file
    AnimNamed = 1 << 5,     // ... the name has been given
    Tweak = 1 << 6,         // TWEAK: a body part or SKIN
    TweakPart = 1 << 7,     // TWEAK <part>: a mesh
    TweakSkin = 1 << 8,     // TWEAK SKIN: two textures
    FirstTexture = 1 << 9,  // ... the first has been given
    All = 0x3FF,
};

// A quoted or numeric argument: the first rule whose contexts are all open (and, for the sound,
// whose string is closed) decides the link; then its contexts change.
enum class Link : std::uint8_t { None, Sound, InventoryPicture, InventoryItem, Mesh, AnimationName, Animation, Texture };

struct ArgumentRule {
    std::uint16_t open;   // contexts that must be open
    std::uint16_t closed; // contexts that must be closed
    bool closedString;    // only a complete "..." string
    Link link;
    std::uint16_t add;    // contexts opened afterwards
    std::uint16_t remove; // contexts closed afterwards
};

constexpr ArgumentRule kArgumentRules[] = {
    // open           closed        closed string  link                    add            remove
    {Play,            None,         true,          Link::Sound,            None,          None},
    {InventorySkin,   None,         false,         Link::InventoryPicture, None,          None},
    {Inventory,       None,         false,         Link::InventoryItem,    None,          None},
    {UseMesh,         None,         false,         Link::Mesh,             None,          None},
    {LoadAnim,        AnimNamed,    false,         Link::AnimationName,    AnimNamed,     None},
    {LoadAnim,        None,         false,         Link::Animation,        None,          None},
    {TweakPart,       None,         false,         Link::Mesh,             None,          All},
    {TweakSkin,       FirstTexture, false,         Link::Texture,          FirstTexture,  None},
    {TweakSkin,       None,         false,         Link::Texture,          None,          All},
};

// A word in code: the first rule whose word (empty: any word) and contexts match decides.
enum class WordPaint : std::uint8_t { Plain, Bold, SoundLink };

struct KeywordRule {
    const char* words; // upper-case alternatives separated by '|'; "" matches every word, "!-" every
                       // word that does not start with a dash
    std::uint16_t open; // contexts that must be open (any of them)
    WordPaint paint;
    Mode next;
    std::uint16_t add;
    std::uint16_t remove;
};

constexpr KeywordRule kKeywordRules[] = {
    // words                          open       paint                next              add            remove
    {"GOTO|REPLACEME|GOSUB",          None,      WordPaint::Bold,     Mode::GotoTarget, None,          None},
    {"INVENTORY",                     None,      WordPaint::Plain,    Mode::Code,       Inventory,     None},
    {"SKIN",                          Inventory, WordPaint::Plain,    Mode::Code,       InventorySkin, None},
    {"SKIN",                          Tweak,     WordPaint::Plain,    Mode::Code,       TweakSkin,     None},
    {"PLAY|AMBIANCE",                 None,      WordPaint::Plain,    Mode::Code,       Play,          None},
    {"TWEAK",                         None,      WordPaint::Plain,    Mode::Code,       Tweak,         None},
    {"SET",                           None,      WordPaint::Plain,    Mode::SetName,    None,          None},
    {"USEMESH|USE_MESH",              None,      WordPaint::Plain,    Mode::Code,       UseMesh,       None},
    {"LOADANIM|LOAD_ANIM",            None,      WordPaint::Plain,    Mode::Code,       LoadAnim,      None},
    {"HEAD|ALL|LEGS|LOWER|TORSO",     Tweak,     WordPaint::Plain,    Mode::Code,       TweakPart,     Tweak},
    {"!-",                            Play,      WordPaint::SoundLink, Mode::Code,      None,          None}, // "-x" is an option

    {"",                              LoadAnim,  WordPaint::Plain,    Mode::Code,       AnimNamed,     None},
    {"ACCEPT|IF|ELSE|RETURN",         None,      WordPaint::Bold,     Mode::Code,       None,          None},
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isVariablePrefix(unsigned char c)
{
    return c == '#' || c == '&' || c == '@' || c == '^' || c == '~' || c == 163 || c == 167;
}

Token tokenOf(const std::string& token, const std::string& upper)
{
    const unsigned char c = static_cast<unsigned char>(token[0]);
    if (upper.starts_with("//"))
        return Token::CommentStart;
    if (upper.starts_with(">>"))
        return Token::LabelStart;
    if (upper == "ON")
        return Token::OnWord;
    if (c == '{' || c == '}')
        return Token::Brace;
    if (c == '[' || c == ']')
        return Token::Bracket;
    if (c == '(' || c == ')' || c == '<' || c == '=' || c == '>')
        return Token::Operator;
    if (c == '"')
        return Token::Quoted;
    if (isDigit(c))
        return Token::Number;
    if (isVariablePrefix(c))
        return Token::Variable;
    return Token::Word;
}

const Transition& transitionFor(Mode mode, Token token)
{
    for (const Transition& t : kTransitions)
        if (t.mode == mode && (t.token == Token::Any || t.token == token))
            return t;
    return kTransitions[std::size(kTransitions) - 1]; // every mode has a row for any token
}

bool wordMatches(const char* words, const std::string& upper)
{
    const std::string_view all = words;
    if (all.empty())
        return true;
    if (all == "!-")
        return !upper.starts_with('-');
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = all.find('|', from);
        if (all.substr(from, bar - from) == upper)
            return true;
        if (bar == std::string_view::npos)
            return false;
        from = bar + 1;
    }
}

bool isCompleteQuoted(std::string_view t) { return t.size() >= 2 && t.front() == '"' && t.back() == '"'; }

struct LineState {
    Mode mode = Mode::Code;
    std::uint16_t contexts = None;
};

void underlineLink(TASL_Fonte& f, TASL_String& s, ScriptCursor cursor, TokenKind kind)
{
    f.colour = DarkGreen;
    f.style |= AslStyleUnderline;
    f.cursor = cursor;
    s.kind = kind;
}

void paintArgument(const std::string& token, AslColour listColour, LineState& st, TASL_Fonte& f, TASL_String& s)
{
    f.colour = token[0] == '"' ? Green : Navy;
    const bool complete = isCompleteQuoted(token);
    for (const ArgumentRule& r : kArgumentRules) {
        if ((st.contexts & r.open) != r.open || (st.contexts & r.closed) != 0 || (r.closedString && !complete))
            continue;
        switch (r.link) {
        case Link::Sound:
            underlineLink(f, s, ScriptCursor::None, TokenSound);
            break;
        case Link::InventoryPicture:
            f.cursor = ScriptCursor::None;
            s.kind = TokenInventoryPicture;
            break;
        case Link::InventoryItem:
            f.cursor = ScriptCursor::None;
            s.kind = TokenInventoryItem;
            break;
        case Link::Mesh:
            underlineLink(f, s, ScriptCursor::HandPoint, TokenMesh);
            break;
        case Link::AnimationName:
            f.colour = listColour;
            break;
        case Link::Animation:
            underlineLink(f, s, ScriptCursor::HandPoint, TokenAnimation);
            break;
        case Link::Texture:
            underlineLink(f, s, ScriptCursor::None, TokenTexture);
            break;
        case Link::None:
            break;
        }
        st.contexts = static_cast<std::uint16_t>((st.contexts | r.add) & ~r.remove);
        break;
    }
    if (token[0] == '"' && (token.size() < 2 || token.back() != '"'))
        st.mode = Mode::String;
}

void paintKeyword(const std::string& upper, LineState& st, TASL_Fonte& f, TASL_String& s)
{
    for (const KeywordRule& r : kKeywordRules) {
        if ((r.open != None && (st.contexts & r.open) == 0) || !wordMatches(r.words, upper))
            continue;
        if (r.paint == WordPaint::Bold)
            f.style |= AslStyleBold;
        else if (r.paint == WordPaint::SoundLink)
            underlineLink(f, s, ScriptCursor::None, TokenSound);
        st.mode = r.next;
        st.contexts = static_cast<std::uint16_t>((st.contexts | r.add) & ~r.remove);
        return;
    }
}

void classify(const std::string& token, const std::string& upper, std::string_view lineText, int modelLine,
              AslColour listColour, LineState& st, LabelList& labels, TASL_Fonte& f, TASL_String& s)
{
    const Token kind = tokenOf(token, upper);
    const Transition& t = transitionFor(st.mode, kind);
    const Mode from = st.mode;
    st.mode = t.next;
    switch (t.paint) {
    case Paint::Variable:
        f.colour = Purple;
        f.cursor = ScriptCursor::None;
        s.kind = TokenVariable;
        break;
    case Paint::SetValue:
        f.colour = token[0] == '"' ? Green : Navy;
        st.contexts = None;
        break;
    case Paint::String:
        f.colour = Green;
        if (token.back() == '"')
            st.mode = Mode::Code;
        break;
    case Paint::Comment:
        f.colour = Grey;
        f.style |= AslStyleItalic;
        break;
    case Paint::Label:
        f.colour = Blue;
        f.style |= AslStyleBold;
        if (from != Mode::Label) {
            std::string name = labelNameOf(lineText);
            if (!name.empty())
                labels.add(std::move(name), modelLine);
        }
        break;
    case Paint::LabelLink:
        f.colour = Blue;
        f.style |= AslStyleBold;
        f.cursor = ScriptCursor::HandPoint;
        s.kind = TokenLabel;
        break;
    case Paint::Header:
        f.colour = Navy;
        f.style |= AslStyleBold;
        break;
    case Paint::TextKey:
        f.colour = DarkGreen;
        f.style |= AslStyleUnderline;
        f.cursor = ScriptCursor::None;
        s.kind = TokenTextKey;
        break;
    case Paint::Operator:
        f.colour = Red;
        break;
    case Paint::Argument:
        paintArgument(token, listColour, st, f, s);
        break;
    case Paint::Keyword:
        paintKeyword(upper, st, f, s);
        break;
    }
}

} // namespace

std::unique_ptr<TASL_Ligne> tokeniseLine(const LineTokeniseInput& in, const ListFont& font,
                                         LabelList& labels)
{
    if (trimView(in.text).empty()) {
        if (!in.inherited)
            return nullptr;
        auto rec = std::make_unique<TASL_Ligne>();
        rec->inherited = true;
        rec->breakpoint = in.breakpoint;
        return rec;
    }

    auto rec = std::make_unique<TASL_Ligne>();
    rec->inherited = in.inherited;
    rec->breakpoint = in.breakpoint;
    rec->items.reserve(in.inherited ? 8 : 16);

    const AslColour listColour = font.textColour();
    const int charWidth = font.charWidth();
    LineState st;
    std::string upper;
    int x = 0;
    forEachToken(in.text, [&](const std::string& token) {
        TASL_Fonte f{listColour, AslStyleNone, ScriptCursor::Default};
        TASL_String s;
        const bool blank = token[0] == ' ';
        if (!blank) {
            upper = token;
            upperAsciiInPlace(upper);
            classify(token, upper, in.text, in.modelLine, listColour, st, labels, f, s);
        }
        if (!in.inherited)
            rec->items.emplace_back(f);
        s.xStart = x;
        s.xEnd = x + (blank ? static_cast<int>(token.size()) * charWidth : font.textWidth(token));
        s.text = token;
        x = s.xEnd;
        rec->items.emplace_back(std::move(s));
    });
    return rec;
}

} // namespace dodari
