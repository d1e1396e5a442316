#pragma once
// The system clipboard in text form, as the editing primitives see it. Text is Windows-1252.
#include <memory>
#include <string>

namespace dodari {

class IScriptClipboard {
public:
    virtual ~IScriptClipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0; // empty when the clipboard holds no text
};

// The application's clipboard (QGuiApplication::clipboard()); needs a QGuiApplication.
std::unique_ptr<IScriptClipboard> makeSystemClipboard();

} // namespace dodari
