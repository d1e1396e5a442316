/*
 * Connects the script editor's clipboard interface to the Qt system clipboard. Outgoing
 * Windows-1252 text is converted to UTF-8, and incoming clipboard text is converted back.
 */
#include <QClipboard>
#include <QGuiApplication>

#include "platform/cp1252.h"
#include "script/script_clipboard.h"

namespace dodari {

namespace {

class SystemClipboard final : public IScriptClipboard {
public:
    void setText(const std::string& text) override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(utf8FromCp1252(text)));
    }
    std::string text() const override
    {
        return cp1252FromUtf8(QGuiApplication::clipboard()->text().toStdString());
    }
};

} // namespace

std::unique_ptr<IScriptClipboard> makeSystemClipboard()
{
    return std::make_unique<SystemClipboard>();
}

} // namespace dodari
