/*
 * Implements the script editor's word rules on one line of text. It has two character classes and
 * three scans: deleteWordBefore for Ctrl+Backspace, and identifierAt and spaceWordAt for the word
 * touching a caret column. Out-of-range carets are clamped or give an empty result.
 */
#include "script/script_words.h"

#include <algorithm>

#include "script/script_text.h"

namespace dodari {

bool isIdentifierChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isDeleteWordChar(char c)
{
    return isIdentifierChar(c) || c == '"' || c == '$' || c == '[' || static_cast<unsigned char>(c) == 163;
}

bool deleteWordBefore(const std::string& text, int caret, std::string& newText, int& newCaret)
{
    // 1-based positions, as the rule is written: at(p) is the character left of column p.
    const int length = static_cast<int>(text.size());
    // Valid only for 1 <= p <= length.
    auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
    int p = std::clamp(caret, 0, length);
    const int q = p;
    if (q == 0)
        return false; // nothing lies before the caret
    // A line of only blanks and control characters loses everything before the caret.
    if (trimView(text).empty()) {
        p = 0;
    } else if (isDeleteWordChar(at(p))) {
        --p;
        while (p > 1 && isDeleteWordChar(at(p)))
            --p;
    } else {
        --p;
        while (p > 1 && !isDeleteWordChar(at(p - 1)))
            --p;
        while (p > 1 && isDeleteWordChar(at(p - 1)))
            --p;
    }
    if (p == q)
        return false;
    newText = text.substr(0, static_cast<std::size_t>(std::max(p - 1, 0))) + text.substr(static_cast<std::size_t>(q));
    newCaret = p >= 2 ? p - 1 : 0;
    return true;
}

std::string identifierAt(std::string_view text, int caret)
{
    const int length = static_cast<int>(text.size());
    if (caret < 0 || caret > length)
        return {};
    int start = caret;
    // The scan extends both ways, so a caret inside, before or just after an identifier finds the
    // same word.
    while (start > 0 && isIdentifierChar(text[static_cast<std::size_t>(start - 1)]))
        --start;
    int end = caret;
    while (end < length && isIdentifierChar(text[static_cast<std::size_t>(end)]))
        ++end;
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

ColumnSpan spaceWordAt(std::string_view text, int caret)
{
    const int length = static_cast<int>(text.size());
    ColumnSpan span{caret, caret};
    if (caret < 0 || caret > length)
        return span;
    // Only the space character separates words here; tabs and punctuation count as part of a word.
    while (span.start > 0 && text[static_cast<std::size_t>(span.start - 1)] != ' ')
        --span.start;
    while (span.end < length && text[static_cast<std::size_t>(span.end)] != ' ')
        ++span.end;
    return span;
}

} // namespace dodari
