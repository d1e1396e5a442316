#pragma once
// Text from archives (entry names, messages that quote them) on its way to a terminal: control
// characters are written as escapes ("\n", "\x1b", "\u009b"), so that a hostile name can neither
// drive the terminal nor break a one-line message.
#include <string>

namespace dodari {

// utf8 is UTF-8 (or bytes that are not); everything but C0 and C1 control characters and DEL is
// kept as it is.
std::string printable(const std::string& utf8);

} // namespace dodari
