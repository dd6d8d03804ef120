#pragma once

class QWidget;

// The application's main window, owner of dialogs and messages that name no owner of their own.
QWidget* ZMainWindow();
void SetZMainWindow(QWidget* window);
