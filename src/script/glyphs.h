#pragma once
// The three small pictures of the script list's gutter, drawn in code and shared by the process.
#include <QImage>

namespace dodari {

const QImage& breakpointGlyph(); // 9 x 9: a red disc
const QImage& currentLineGlyph(); // 9 x 11: a yellow arrow pointing at the text
const QImage& executableGlyph();  // 4 x 4: a green dot

} // namespace dodari
