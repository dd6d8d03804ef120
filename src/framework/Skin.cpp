#include "Skin.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>
#include <QWidget>

namespace Skin {

namespace {

struct SState {
    SSkin current;
    bool active = false;
};

SState& SkinState() {
    static SState state;
    return state;
}

const char* const kSkinObjectProperty = "zorvaneSkinObject";

// Title bars of document windows in the skin's colours; everything else from the base style and
// the skin's palette.
class CSkinStyle : public QProxyStyle {
public:
    CSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* titleBar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
        if (control == CC_TitleBar && titleBar && SkinState().active && widget &&
            !widget->property(kSkinObjectProperty).toString().isEmpty()) {
            const SSkin& skin = SkinState().current;
            const bool activeWindow = titleBar->titleBarState & Qt::WindowActive || titleBar->state & State_Active;
            QStyleOptionTitleBar skinned(*titleBar);
            skinned.palette.setColor(QPalette::Highlight, activeWindow ? skin.titleActive : skin.titleInactive);
            skinned.palette.setColor(QPalette::HighlightedText,
                                     activeWindow ? skin.titleActiveText : skin.titleInactiveText);
            skinned.palette.setColor(QPalette::Window, skin.titleInactive);
            skinned.palette.setColor(QPalette::WindowText, skin.titleInactiveText);
            QProxyStyle::drawComplexControl(control, &skinned, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

QPalette PaletteOf(const SSkin& skin) {
    QPalette p;
    p.setColor(QPalette::Window, skin.window);
    p.setColor(QPalette::WindowText, skin.windowText);
    p.setColor(QPalette::Base, skin.base);
    p.setColor(QPalette::AlternateBase, skin.alternateBase);
    p.setColor(QPalette::Button, skin.button);
    p.setColor(QPalette::ButtonText, skin.buttonText);
    p.setColor(QPalette::Highlight, skin.highlight);
    p.setColor(QPalette::HighlightedText, skin.highlightedText);
    p.setColor(QPalette::ToolTipBase, skin.toolTipBase);
    p.setColor(QPalette::ToolTipText, skin.toolTipText);
    p.setColor(QPalette::Text, skin.windowText);
    // Disabled items must look disabled: their text halfway between text and background.
    const auto halfway = [](const QColor& a, const QColor& b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    p.setColor(QPalette::Disabled, QPalette::WindowText, halfway(skin.windowText, skin.window));
    p.setColor(QPalette::Disabled, QPalette::Text, halfway(skin.windowText, skin.base));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, halfway(skin.buttonText, skin.button));
    return p;
}

} // namespace

bool Parse(const QByteArray& text, SSkin& skin) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || !lines.first().trimmed().startsWith("ZORVANE_SKIN"))
        return false;
    QHash<QByteArray, QColor> colours;
    for (const QByteArray& raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return false;
        const QColor colour(QString::fromLatin1(line.mid(eq + 1).trimmed()));
        if (!colour.isValid())
            return false;
        colours.insert(line.left(eq).trimmed(), colour);
    }
    const std::pair<const char*, QColor SSkin::*> fields[] = {
        {"Window", &SSkin::window},
        {"WindowText", &SSkin::windowText},
        {"Base", &SSkin::base},
        {"AlternateBase", &SSkin::alternateBase},
        {"Button", &SSkin::button},
        {"ButtonText", &SSkin::buttonText},
        {"Highlight", &SSkin::highlight},
        {"HighlightedText", &SSkin::highlightedText},
        {"ToolTipBase", &SSkin::toolTipBase},
        {"ToolTipText", &SSkin::toolTipText},
        {"TitleActive", &SSkin::titleActive},
        {"TitleActiveText", &SSkin::titleActiveText},
        {"TitleInactive", &SSkin::titleInactive},
        {"TitleInactiveText", &SSkin::titleInactiveText},
    };
    for (const auto& [key, member] : fields) {
        if (!colours.contains(key))
            return false;
        skin.*member = colours.value(key);
    }
    return true;
}

void Startup() {
    SkinState().active = true;
    QApplication::setStyle(new CSkinStyle);
}

bool LoadSkin(const QString& name) {
    QFile file(QStringLiteral(":/skins/%1.skin").arg(name.toLower()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SSkin skin;
    if (!Parse(file.readAll(), skin))
        return false;
    skin.name = name;
    SkinState().current = skin;
    if (SkinState().active)
        QApplication::setPalette(PaletteOf(skin));
    // Title bars are drawn from the skin at paint time: repaint every skinned window now.
    for (QWidget* w : QApplication::allWidgets())
        if (!w->property(kSkinObjectProperty).toString().isEmpty())
            w->update();
    return true;
}

bool AttachWindow(QWidget* window, const QString& objectName) {
    if (!window || !SkinState().active)
        return false;
    window->setProperty(kSkinObjectProperty, objectName);
    window->update();
    return true;
}

void Shutdown() { SkinState().active = false; }

const SSkin& Current() { return SkinState().current; }

} // namespace Skin
