/*
 * Registers a gtest global environment that creates the one application object before the first
 * test and deletes it after the last, and gives tests a folder for their output pictures.
 */
#include "qt_test_environment.h"

#include <QDir>

#include <gtest/gtest.h>

#include "app/application.h"

namespace dodari::test {

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static, so the count and the names stay valid for the whole life of the application
        // object built from them.
        static int argc = 1;
        static char name[] = "dodari_window_tests";
        static char* argv[] = {name, nullptr};
        app_ = new DodAriApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    DodAriApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QString testOutputDir() {
    QString dir = qEnvironmentVariable("DODARI_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

} // namespace dodari::test
