#pragma once

// Shared set-up for the test programs: a private settings folder, the offscreen platform, and
// hooks that record messages and drive dialogs instead of showing them.

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace ZorvaneTest {

// Points the per-user settings at a fresh temporary folder; call before the QApplication exists.
inline void PrepareEnvironment() {
    static QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("ZORVANE_TEST_NO_MODAL", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Forgets every stored setting, so each test starts from a first run.
inline void ClearSettings() {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zorvane"), QStringLiteral("Zorvane"));
    store.clear();
    store.sync();
}

// Answers a modal dialog by pressing its OK button, as a user would; gives the dialog's result.
inline int PressOk(QDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK")) {
            button->click();
            return dialog.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
        }
    return QDialog::Rejected;
}

inline QString DataPath(const QString& name) { return QStringLiteral(ZORVANE_TEST_DATA "/") + name; }

} // namespace ZorvaneTest

#define ZORVANE_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char* argv[]) {                                                                                 \
        ZorvaneTest::PrepareEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
