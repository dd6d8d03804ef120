#include "Skin.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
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

QColor Halfway(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// a moved part of the way toward b: none at 0, all at 1.
QColor Toward(const QColor& a, const QColor& b, double part) {
    const auto channel = [part](int from, int to) { return from + qRound((to - from) * part); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

int Luma(const QColor& c) { return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000; }

// A scroll bar's handle stands clearly darker than its track, with a darker border, in every skin: the
// handle is the button colour darkened, the track the window colour, which a dark skin lightens toward
// its text until the handle stands far enough below it.
struct SScrollBarColours {
    QColor track, handle, border;
};

SScrollBarColours ScrollBarColours(const QPalette& palette, bool pressed) {
    constexpr int kContrast = 64; // of 255 levels of brightness
    SScrollBarColours colours;
    colours.handle = Toward(palette.color(QPalette::Button), Qt::black, pressed ? 0.4 : 0.3);
    colours.border = Toward(colours.handle, Qt::black, 0.6);
    const QColor window = palette.color(QPalette::Window);
    colours.track = window;
    for (int tenths = 1; tenths <= 10 && Luma(colours.track) - Luma(colours.handle) < kContrast; ++tenths)
        colours.track = Toward(window, palette.color(QPalette::WindowText), tenths / 10.0);
    return colours;
}

// Title bars of document windows in the skin's colours; everything else from the base style and
// the skin's palette, with four changes that every skin needs, dark ones most:
// - disabled text is drawn flat in the palette's disabled colour, never embossed with a light
//   shadow, which on a dark skin made it brighter than enabled text;
// - a check box has a border halfway between text and field, so an empty one shows in menus and
//   dialogs alike (the base style's border follows the window colour and vanishes on dark skins);
// - a combo box's open list honours its visible item count, rather than running the screen's height;
// - a scroll bar's handle is darker than its track and has a border (the base style's is lighter than
//   its track and borderless in light skins, so it read as the empty part).
class CSkinStyle : public QProxyStyle {
public:
    CSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_EtchDisabledText:
        case SH_DitherDisabledText:
        case SH_ComboBox_Popup: return 0;
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(Halfway(option->palette.color(QPalette::Text), option->palette.color(QPalette::Base)));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control == CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            DrawScrollBarTrackAndHandle(option, painter, widget);
            return;
        }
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

private:
    // Over the base style's track and handle; its arrow buttons stay.
    void DrawScrollBarTrackAndHandle(const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
        const bool pressed = option->state & State_Sunken && option->activeSubControls & SC_ScrollBarSlider;
        const SScrollBarColours colours = ScrollBarColours(option->palette, pressed);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (option->subControls & SC_ScrollBarGroove)
            painter->fillRect(subControlRect(CC_ScrollBar, option, SC_ScrollBarGroove, widget), colours.track);
        const QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
        if (option->subControls & SC_ScrollBarSlider && handle.isValid()) {
            painter->setPen(colours.border);
            painter->setBrush(colours.handle);
            painter->drawRect(handle.adjusted(0, 0, -1, -1));
        }
        painter->restore();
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
    p.setColor(QPalette::Disabled, QPalette::WindowText, Halfway(skin.windowText, skin.window));
    p.setColor(QPalette::Disabled, QPalette::Text, Halfway(skin.windowText, skin.base));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Halfway(skin.buttonText, skin.button));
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
