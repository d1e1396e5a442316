// The viewer's entry: the application object, the main window's start-up, the message loop.
#include <QFile>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "platform/version.h"

int main(int argc, char** argv) {
    dodari::DodAriApplication app(argc, argv);
    app.setApplicationVersion(QString::fromStdString(dodari::programVersion()));

    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(QFile::encodeName(all[i]).toStdString());

    dodari::TfntDodAri window;
    try {
        if (std::optional<int> exitCode = window.FormCreate(args))
            return *exitCode;
    } catch (const std::exception& e) {
        // The window still opens on whatever was loaded before the error.
        app.reportError(QString::fromLocal8Bit(e.what()));
    }
    window.show();
    return app.exec();
}
