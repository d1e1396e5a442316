#pragma once
// Builds the line record of one script line: cuts it into tokens, classifies each token (colour,
// style, cursor, kind) and places it in pixels.
#include <memory>
#include <string_view>

#include "script/asl_line.h"

namespace dodari {

class LabelList;
class ListFont;

struct LineTokeniseInput {
    std::string_view text;
    int modelLine = 0;
    bool inherited = false;
    bool breakpoint = false;
};

// Returns no record for a blank own line; an inherited blank line gets a record without items.
// Labels (">>name") found on the line are added to `labels`.
std::unique_ptr<TASL_Ligne> tokeniseLine(const LineTokeniseInput& in, const ListFont& font,
                                         LabelList& labels);

} // namespace dodari
