/*
 * Builds a small box of fixed size with the program's icon, its title, a short notice and an OK
 * button. Everything happens in the constructor: the widgets are children of the dialog, which
 * deletes them with itself, and a click on OK ends in accept.
 */
#include "AboutDlg.h"

#include "AppIdentity.h"
#include "framework/HelpTopic.h"
#include "framework/Modal.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About ") + AppIdentity::Title());
    setProperty(kHelpTopicProperty, QStringLiteral("dialogs.html#about")); // F1 opens it
    // Copies the title, so it has to follow setWindowTitle.
    setAccessibleName(windowTitle());

    auto* icon = new QLabel(this);
    // Asks for 48 logical pixels at the screen's scale, which is 96 device pixels at a ratio of 2.
    icon->setPixmap(AppIdentity::Icon().pixmap(QSize(48, 48), devicePixelRatioF()));
    icon->setAccessibleName(QStringLiteral("Zorvane icon"));
    auto* name = new QLabel(AppIdentity::Title(), this);
    name->setAccessibleName(name->text());
    auto* notice =
        new QLabel(QStringLiteral("A text-art editor for the Linux desktop.\nFree to use, share and change."), this);
    // Read as one sentence after the other, as it is shown.
    notice->setAccessibleName(notice->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setWhatsThis(QStringLiteral("Closes this box."));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(notice, 1, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a modal frame without sizing borders
    ZFixedDialogFrame(*this);
    setSizeGripEnabled(false);
}
