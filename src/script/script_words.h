#pragma once
// The word rules of the script editor, on one line of text. Columns are 0-based character columns;
// a caret column may lie beyond the end of the line.
#include <string>
#include <string_view>

namespace dodari {

// Digits, A-Z, a-z and "_": what word left/right and the find word stop at.
bool isIdentifierChar(char c);
// The word characters of Ctrl+Backspace: the identifier characters, the double quote, "$", "["
// and the pound sign (163).
bool isDeleteWordChar(char c);

// Ctrl+Backspace: the line without the word before the caret, and the new caret column. Returns
// false when nothing is removed.
bool deleteWordBefore(const std::string& text, int caret, std::string& newText, int& newCaret);

// The maximal run of identifier characters touching the caret column (empty when none).
std::string identifierAt(std::string_view text, int caret);

// The space-delimited word around the caret: [start, end) columns; start == end when there is none.
struct ColumnSpan {
    int start = 0;
    int end = 0;
};
ColumnSpan spaceWordAt(std::string_view text, int caret);

} // namespace dodari
