#pragma once
// What every dodari-pak subcommand shares about its command line: the exit codes it ends with, and
// how a catalogue path typed by the user becomes the catalogue's own (UTF-8 to Windows-1252, either
// separator to the backslash), and what of the archives' text may reach the terminal.
#include <algorithm>
#include <string>

#include "platform/cp1252.h"
#include "terminal_text.h"

namespace dodari {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the command ran and something went wrong
constexpr int kExitUsage = 2;   // the command line itself was wrong

inline std::string catalogueArgument(const std::string& arg)
{
    std::string path = cp1252FromUtf8(arg);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Text on its way to the terminal that may quote the game's own names (Windows-1252) or the
// system's (UTF-8): converted where it is not UTF-8 already, control characters escaped.
inline std::string terminalText(const std::string& text)
{
    return printable(isValidUtf8(text) ? text : utf8FromCp1252(text));
}

} // namespace dodari
