/*
 * Shows a sentence by way of a zero-sized label that is a direct child of the window. The first
 * call for a window creates the label and later calls find and reuse it, so a window has one
 * sentence at a time. The label hides itself when its single-shot timer runs out.
 */
#include "Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>

namespace {

// How long a sentence stays in the tree after it was said.
constexpr int kShownMs = 3000;

class CAnnouncementLabel : public QLabel {
    Q_OBJECT
public:
    explicit CAnnouncementLabel(QWidget* window) : QLabel(window) {
        static const bool installed = [] {
            QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
                // Qt asks a factory about each class name it looks up, so null here passes the
                // object on to the others.
                if (className == QLatin1String(CAnnouncementLabel::staticMetaObject.className()))
                    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
                return nullptr;
            });
            return true;
        }();
        Q_UNUSED(installed);
        setObjectName(QStringLiteral("announcement"));
        // Nothing of it shows on the screen: it is there to be read.
        setGeometry(0, 0, 0, 0);
        m_timer.setSingleShot(true);
        m_timer.setInterval(kShownMs);
        connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    }

    void Say(const QString& text) {
        // Only a hidden label can appear anew, so it is hidden first even while an earlier
        // sentence still stands.
        hide();
        setText(text);
        setAccessibleName(text);
        show();
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

namespace Announcement {

void Say(QWidget* window, const QString& text) {
    if (!window || text.isEmpty())
        return;
    auto* label = window->findChild<CAnnouncementLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!label)
        label = new CAnnouncementLabel(window);
    label->Say(text);
}

} // namespace Announcement

#include "Announcement.moc"
