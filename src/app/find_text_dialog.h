#pragma once
// The find dialog of the script editor: a standard input box titled "Find text" asking
// "Text to find :", with the proposed word filled in.
#include <optional>
#include <string>

class QWidget;

namespace dodari {

// The text entered, as Windows-1252 bytes, or none when the user cancelled. Characters the code
// page cannot hold are dropped rather than searched as something else.
std::optional<std::string> askFindTextDialog(QWidget* parent, const std::string& proposed);

} // namespace dodari
