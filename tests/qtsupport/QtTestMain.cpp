// GoogleTest main for widget tests: one QApplication on the offscreen platform for the whole run, so real
// widgets work without a display. What the program remembers per user (QSettings: the login, the chart's
// scale) goes to a folder of the run's own, so no test reads the tester's settings or leaves its own for
// the next test binary.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       settings.filePath(QStringLiteral("system")));
    return RUN_ALL_TESTS();
}
