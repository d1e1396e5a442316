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

// What the tokens seen so far on the line mean for the next one.
struct LineState {
    bool afterSet = false;
    bool setNameSeen = false;
    bool inString = false;
    bool inComment = false;
    bool inLabel = false;
    bool afterGoto = false;
    bool inOn = false;
    bool afterInventory = false;
    bool afterInventorySkin = false;
    bool afterPlay = false;
    bool afterUseMesh = false;
    bool afterLoadAnim = false;
    bool afterTweak = false;
    bool afterTweakPart = false;
    bool afterTweakSkin = false;
    bool tweakSkinSeen = false;
    std::string setName;
    std::string animName;
    std::string tweakWord; // the body part, or the first texture of a TWEAK ... SKIN

    void clear() { *this = LineState{}; }
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isVariablePrefix(unsigned char c)
{
    return c == '#' || c == '&' || c == '@' || c == '^' || c == '~' || c == 163 || c == 167;
}

bool isCompleteQuoted(std::string_view t)
{
    return t.size() >= 2 && t.front() == '"' && t.back() == '"';
}

void underlineLink(TASL_Fonte& f, TASL_String& s, ScriptCursor cursor, TokenKind kind)
{
    f.colour = DarkGreen;
    f.style |= AslStyleUnderline;
    f.cursor = cursor;
    s.kind = kind;
}

void classify(const std::string& token, const std::string& upper, std::string_view lineText,
              int modelLine, AslColour listColour, LineState& st, LabelList& labels, TASL_Fonte& f,
              TASL_String& s)
{
    const unsigned char c = static_cast<unsigned char>(token[0]);

    if (st.afterSet) {
        if (!st.setNameSeen) {
            f.colour = Purple;
            f.cursor = ScriptCursor::None;
            s.kind = TokenVariable;
            st.setNameSeen = true;
            st.setName = token;
        } else {
            f.colour = c == '"' ? Green : Navy;
            st.clear();
        }
        return;
    }
    if (st.inString) {
        f.colour = Green;
        if (token.back() == '"')
            st.inString = false;
        return;
    }
    if (st.inComment || upper.starts_with("//")) {
        f.colour = Grey;
        f.style |= AslStyleItalic;
        st.inComment = true;
        return;
    }
    if (st.inLabel || upper.starts_with(">>")) {
        f.colour = Blue;
        f.style |= AslStyleBold;
        if (!st.inLabel) {
            std::string name = labelNameOf(lineText);
            if (!name.empty())
                labels.add(std::move(name), modelLine);
        }
        st.inLabel = true;
        return;
    }
    if (st.afterGoto) {
        f.colour = Blue;
        f.style |= AslStyleBold;
        f.cursor = ScriptCursor::HandPoint;
        s.kind = TokenLabel;
        st.afterGoto = false;
        return;
    }
    if (upper == "ON" || st.inOn || c == '{' || c == '}') {
        f.colour = Navy;
        f.style |= AslStyleBold;
        if (c == '{' || c == '}')
            st.inOn = false;
        else
            st.inOn = true;
        return;
    }
    if (c == '[' || c == ']') {
        f.colour = DarkGreen;
        f.style |= AslStyleUnderline;
        f.cursor = ScriptCursor::None;
        s.kind = TokenTextKey;
        return;
    }
    if (c == '(' || c == ')' || c == '<' || c == '=' || c == '>') {
        f.colour = Red;
        return;
    }
    if (c == '"' || isDigit(c)) {
        if (c == '"') {
            f.colour = Green;
            if (token.size() < 2 || token.back() != '"')
                st.inString = true;
        } else {
            f.colour = Navy;
        }
        if (st.afterPlay && isCompleteQuoted(token)) {
            underlineLink(f, s, ScriptCursor::None, TokenSound);
        } else if (st.afterInventorySkin) {
            f.cursor = ScriptCursor::None;
            s.kind = TokenInventoryPicture;
        } else if (st.afterInventory) {
            f.cursor = ScriptCursor::None;
            s.kind = TokenInventoryItem;
        } else if (st.afterUseMesh) {
            underlineLink(f, s, ScriptCursor::HandPoint, TokenMesh);
        } else if (st.afterLoadAnim) {
            if (st.animName.empty()) {
                st.animName = token;
                f.colour = listColour;
            } else {
                underlineLink(f, s, ScriptCursor::HandPoint, TokenAnimation);
            }
        } else if (st.afterTweakPart) {
            underlineLink(f, s, ScriptCursor::HandPoint, TokenMesh);
            st.clear();
        } else if (st.afterTweakSkin) {
            underlineLink(f, s, ScriptCursor::None, TokenTexture);
            if (!st.tweakSkinSeen) {
                std::string_view t = token;
                if (!t.empty() && t.front() == '"')
                    t.remove_prefix(1);
                if (!t.empty() && t.back() == '"')
                    t.remove_suffix(1);
                st.tweakWord = t;
                st.tweakSkinSeen = true;
            } else {
                st.clear();
            }
        }
        return;
    }
    if (isVariablePrefix(c)) {
        f.colour = Purple;
        f.cursor = ScriptCursor::None;
        s.kind = TokenVariable;
        return;
    }

    if (upper == "GOTO" || upper == "REPLACEME" || upper == "GOSUB") {
        f.style |= AslStyleBold;
        st.afterGoto = true;
    } else if (upper == "INVENTORY") {
        st.afterInventory = true;
    } else if (upper == "SKIN" && (st.afterInventory || st.afterTweak)) {
        if (st.afterInventory)
            st.afterInventorySkin = true;
        else
            st.afterTweakSkin = true;
    } else if (upper == "PLAY" || upper == "AMBIANCE") {
        st.afterPlay = true;
    } else if (upper == "TWEAK") {
        st.afterTweak = true;
    } else if (upper == "SET") {
        st.afterSet = true;
    } else if (upper == "USEMESH" || upper == "USE_MESH") {
        st.afterUseMesh = true;
    } else if (upper == "LOADANIM" || upper == "LOAD_ANIM") {
        st.afterLoadAnim = true;
    } else if (st.afterTweak && (upper == "HEAD" || upper == "ALL" || upper == "LEGS" ||
                                 upper == "LOWER" || upper == "TORSO")) {
        st.afterTweak = false;
        st.afterTweakPart = true;
        st.tweakWord = upper;
    } else if (st.afterPlay && c != '-' && !isDigit(c)) {
        underlineLink(f, s, ScriptCursor::None, TokenSound);
    } else if (st.afterLoadAnim) {
        st.animName = token;
    } else if (upper == "ACCEPT" || upper == "IF" || upper == "ELSE" || upper == "RETURN") {
        f.style |= AslStyleBold;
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
