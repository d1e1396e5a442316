/*
 * Wraps every event dispatch so that an exception escaping a handler is caught, its message passed
 * to the replaceable reportError callback, and the event reported as not handled. The default
 * callback shows a critical message box over the active window.
 */
#include "app/application.h"

#include <QMessageBox>

#include <exception>

#include "platform/cp1252.h"

namespace dodari {

DodAriApplication::DodAriApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("DodAri Viewer"));
    reportError = [](const QString& message) {
        QMessageBox::critical(activeWindow(), applicationName(), message);
    };
}

bool DodAriApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The text is checked as UTF-8 first; only text that fails the check is read as
        // Windows-1252.
        const std::string what = e.what();
        // Errors of the game-data layers carry Windows-1252 names; the rest is UTF-8 already.
        reportError(QString::fromStdString(isValidUtf8(what) ? what : utf8FromCp1252(what)));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"));
    }
    // Reached only after a catch, telling Qt the event was not handled.
    return false;
}

} // namespace dodari
