#pragma once

// Shared set-up for the test programs: private settings and state folders, the offscreen platform, and
// services that answer nothing, so a dialog, message or file dialog that no test answers is
// refused with a warning instead of waiting for a user who is not there. A test answers one with
// a CServiceOverride (see framework/Services.h), which puts the refusing service back after it.

#include "DataPath.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ZorvaneTest {

using CModalAnswer = CServiceOverride<&CServices::runModal>;
using CFileAnswer = CServiceOverride<&CServices::chooseFile>;
using CPopupAnswer = CServiceOverride<&CServices::popupMenu>;

// Points the per-user settings, state (recovery snapshots) and data (the desktop's recent files) at fresh
// temporary folders; call before the QApplication exists.
inline void PrepareEnvironment() {
    static QTemporaryDir configHome;
    static QTemporaryDir stateHome;
    static QTemporaryDir dataHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Services for a program nobody sits in front of: every modal step is refused with a warning.
inline std::unique_ptr<CServices> UnansweredServices() {
    auto services = std::make_unique<CServices>();
    services->messageBox = [](const SMessageBoxRequest& request) {
        qWarning("message \"%s\" shown with nobody to answer it", qPrintable(request.text));
        return int(IDCANCEL);
    };
    services->runModal = [](QDialog& dialog) {
        qWarning("modal dialog \"%s\" shown with nobody to answer it", qPrintable(dialog.windowTitle()));
        return int(QDialog::Rejected);
    };
    services->chooseFile = [](const SFileDialogRequest&) {
        qWarning("file dialog shown with nobody to answer it");
        return QString();
    };
    services->popupMenu = [](QMenu&, const QPoint&) -> QAction* {
        qWarning("popup menu shown with nobody to answer it");
        return nullptr;
    };
    return services;
}

// Forgets every stored setting, so each test starts from a first run.
inline void ClearSettings() {
    QSettings store = SettingsStore::Open();
    store.clear();
    store.sync();
}

// The one child control of parent with that accessible name, as a screen reader finds it; the
// test fails when there is none or more than one.
template <class T> T* Find(const QObject& parent, const QString& accessibleName) {
    T* found = nullptr;
    int count = 0;
    for (T* child : parent.findChildren<T*>())
        if (child->accessibleName() == accessibleName) {
            found = child;
            ++count;
        }
    if (count != 1)
        qFatal("%d controls named \"%s\"", count, qPrintable(accessibleName));
    return found;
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

} // namespace ZorvaneTest

#define ZORVANE_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char* argv[]) {                                                                                 \
        ZorvaneTest::PrepareEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        const std::unique_ptr<CServices> services = ZorvaneTest::UnansweredServices();                                 \
        const CServices::CScope inForce(*services);                                                                    \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
