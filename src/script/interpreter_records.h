#pragma once
// Records the interpreter keeps while it runs: pending IF/ELSE blocks and GOSUB returns. Their
// line fields are model lines and move with edits of the script.
#include <cstdint>
#include <string>

namespace dodari {

struct TElse {
    std::int32_t ifLine = -1;
    std::int32_t elseLine = -1;
    std::int32_t endLine = -1;
    bool conditionTrue = false;
    bool elseBraced = false;
};

struct TGosub {
    std::int32_t returnLine = -1;
    std::string rest; // what followed the label on the GOSUB line
};

} // namespace dodari
