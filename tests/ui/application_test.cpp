// An error escaping an event handler is shown and the program goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <stdexcept>

#include "app/application.h"

namespace dodari {
namespace {

class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Caf\xE9.pak: table damaged");
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw 42;
        if (e->type() == QEvent::Type(QEvent::User + 2))
            ++handled;
        return QObject::event(e);
    }
    int handled = 0;
};

TEST(Application, ErrorsFromHandlersAreReportedAndTheLoopGoesOn) {
    auto* app = qobject_cast<DodAriApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList reported;
    // The handler in use is saved here and put back at the end, so the rest of the suite keeps the
    // application's own error reporting.
    const auto previous = app->reportError;
    app->reportError = [&](const QString& m) { reported << m; };

    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 2)));
    // All three posted events are delivered in order within this call. A std::exception is
    // reported by its message and a thrown int as "Unknown error". The third event still reaching
    // the handler shows that the loop survived both throws.
    QCoreApplication::processEvents();

    EXPECT_EQ(reported, (QStringList{QString::fromUtf8("Café.pak: table damaged"), "Unknown error"}));
    EXPECT_EQ(t.handled, 1) << "events after the failing ones are still delivered";
    app->reportError = previous;
}

} // namespace
} // namespace dodari
