#pragma once
// The viewer's application object. An error that escapes an event handler is shown in a message
// box and the program keeps running, so one unreadable entry never takes the viewer down.
#include <QApplication>

#include <functional>

namespace dodari {

class DodAriApplication : public QApplication {
    Q_OBJECT
public:
    DodAriApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an error no handler caught; replaceable so that tests can watch it.
    std::function<void(const QString& message)> reportError;
};

} // namespace dodari
