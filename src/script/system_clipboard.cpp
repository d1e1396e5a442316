#include <QClipboard>
#include <QGuiApplication>

#include "script/cp1252.h"
#include "script/script_clipboard.h"

namespace dodari {

namespace {

class SystemClipboard final : public IScriptClipboard {
public:
    void setText(const std::string& text) override
    {
        QGuiApplication::clipboard()->setText(cp1252ToQString(text));
    }
    std::string text() const override
    {
        return qStringToCp1252(QGuiApplication::clipboard()->text());
    }
};

} // namespace

std::unique_ptr<IScriptClipboard> makeSystemClipboard()
{
    return std::make_unique<SystemClipboard>();
}

} // namespace dodari
