/*
 * Keeps the main window in a QPointer, which becomes null when the window is destroyed.
 */
#include "MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& Window() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* ZMainWindow() { return Window().data(); }

void SetZMainWindow(QWidget* window) { Window() = window; }
