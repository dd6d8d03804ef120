#pragma once

#include "TestEnv.h"
#include "document/CanvasSizeDlg.h"

#include <QLineEdit>

namespace ZorvaneTest {

// Answers File New's canvas-size dialog as a user would: types the texts into its fields and
// presses OK. Gives the dialog's result (a refused field leaves it open: Rejected).
inline int AnswerCanvasSize(QDialog& dialog, const QString& width, const QString& height) {
    auto& dlg = dynamic_cast<CCanvasSizeDlg&>(dialog);
    ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"))->setText(width);
    ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))->setText(height);
    dlg.OnOK();
    return dlg.result();
}

inline int AnswerCanvasSize(QDialog& dialog, int width, int height) {
    return AnswerCanvasSize(dialog, QString::number(width), QString::number(height));
}

} // namespace ZorvaneTest
