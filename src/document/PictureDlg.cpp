/*
 * Lets the user turn a picture into character art while watching a small preview, and hands the
 * finished drawing to the caller. A change of columns, style or inversion goes through
 * OnChoicesChanged, which drops m_result and starts a new conversion; its finished signal leads to
 * OnConverted, which fills m_result again. So a result that is present belongs to the choices on
 * screen, and OK either takes it or sets m_bAcceptWhenDone and waits. The two functions at the end
 * run the dialog modally, a pasted picture being checked and brought to a 32-bit format first.
 */
#include "PictureDlg.h"

#include "framework/ComboAccessible.h"
#include "framework/HelpTopic.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "picture/PictureFile.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The preview's least room, in pixels; it grows with the dialog.
constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 270;
// A resize draws the preview again at the new size once the size has stayed this long.
constexpr int kResizeSettleMs = 200;
// The most columns offered; the canvas may still be too large for a tall picture, which is said.
constexpr int kMaxColumns = 1000;
// A conversion shows its progress once it has run this long.
constexpr int kProgressAfterMs = 300;

} // namespace

// m_conversion is built from m_picture, not from the parameter, which has been moved from by then.
// This works because the class declares m_picture before m_conversion: members are initialised in
// that order, whatever the order written here.
CPictureDlg::CPictureDlg(QImage picture, int cellWidth, int cellHeight, QWidget* parent)
    : QDialog(parent), m_picture(std::move(picture)), m_nCellWidth(cellWidth), m_nCellHeight(cellHeight),
      m_conversion(m_picture, QSize(kPreviewWidth, kPreviewHeight)), m_pPreview(new QLabel(this)),
      m_pSize(new QLabel(this)), m_pColumns(new QSpinBox(this)),
      m_pStyle(new CNamedComboBox(QStringLiteral("Style"), this)),
      m_pInvert(new QCheckBox(QStringLiteral("&Invert (light art on dark)"), this)),
      m_pProgress(new QProgressBar(this)), m_pBtnOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pBtnCancel(new QPushButton(QStringLiteral("Cancel"), this)), m_pProgressTimer(new QTimer(this)),
      m_pResizeTimer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("From a Picture"));
    setProperty(kHelpTopicProperty, QStringLiteral("picture.html#dialog")); // F1 opens it
    setAccessibleName(windowTitle());

    m_pPreview->setAccessibleName(QStringLiteral("Preview"));
    m_pPreview->setMinimumSize(kPreviewWidth, kPreviewHeight);
    m_pPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setFrameShape(QFrame::StyledPanel);
    m_pPreview->setWhatsThis(
        QStringLiteral("The drawing the picture becomes with these choices, shown small as the canvas shows it."));
    // No name of its own: a screen reader reads a label by its name, which is then its text.
    m_pSize->setObjectName(QStringLiteral("Size"));
    m_pSize->setWhatsThis(QStringLiteral("The size of the drawing: its cells, and its canvas in pixels."));

    m_pColumns->setAccessibleName(QStringLiteral("Columns"));
    m_pColumns->setRange(1, kMaxColumns);
    m_pColumns->setWhatsThis(QStringLiteral(
        "How many characters wide the drawing is. The rows follow from the picture's shape. More columns keep "
        "more detail and make a larger drawing."));
    m_pStyle->addItem(QStringLiteral("Shapes"));
    m_pStyle->addItem(QStringLiteral("Tones"));
    m_pStyle->addItem(QStringLiteral("Lines"));
    m_pStyle->setWhatsThis(QStringLiteral(
        "Shapes matches each character to the outlines in its part of the picture: best for text and logos. "
        "Tones matches each character to the lightness there and spreads the difference to its neighbours: best "
        "for photographs and soft shading. Lines draws the picture's strokes as line art, with characters that "
        "follow them, and leaves the paper blank elsewhere: best for drawings, cartoons and outlines."));
    m_pInvert->setAccessibleName(QStringLiteral("Invert"));
    m_pInvert->setWhatsThis(QStringLiteral(
        "Makes the light parts of the picture into characters and leaves the dark parts empty, for art meant to "
        "be shown light on dark."));
    m_pProgress->setAccessibleName(QStringLiteral("Progress"));
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setWhatsThis(QStringLiteral("How far the conversion of a large picture has come."));
    m_pProgress->setVisible(false);
    // The hidden bar keeps its place in the layout. Without that the preview, which takes the
    // spare height, would shrink when the bar appears and grow again when it goes.
    QSizePolicy keepRoom = m_pProgress->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(keepRoom);

    m_pBtnOk->setAccessibleName(m_pBtnOk->text());
    m_pBtnOk->setDefault(true);
    m_pBtnOk->setWhatsThis(
        QStringLiteral("Makes a new drawing of the picture with these choices. The picture itself is left as it is."));
    m_pBtnCancel->setAccessibleName(m_pBtnCancel->text());
    // An auto-default button in a QDialog becomes the default while it has the focus. With this
    // off, Enter stays with OK even when the focus is on Cancel.
    m_pBtnCancel->setAutoDefault(false);
    m_pBtnCancel->setWhatsThis(QStringLiteral("Stops the conversion and closes the dialog without making a drawing."));

    auto* choices = new QFormLayout;
    auto* columnsLabel = new QLabel(QStringLiteral("&Columns:"), this);
    auto* styleLabel = new QLabel(QStringLiteral("&Style:"), this);
    columnsLabel->setBuddy(m_pColumns);
    styleLabel->setBuddy(m_pStyle);
    choices->addRow(columnsLabel, m_pColumns);
    choices->addRow(styleLabel, m_pStyle);
    choices->addRow(m_pInvert);
    choices->addRow(m_pSize);

    QHBoxLayout* buttons = ZCentredButtonRow(m_pBtnOk, m_pBtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPreview, 1);
    layout->addLayout(choices);
    layout->addWidget(m_pProgress);
    layout->addLayout(buttons);
    ZFixedDialogFrame(*this); // a title and a close button; its borders still resize it

    setTabOrder(m_pColumns, m_pStyle);
    setTabOrder(m_pStyle, m_pInvert);
    setTabOrder(m_pInvert, m_pBtnOk);
    setTabOrder(m_pBtnOk, m_pBtnCancel);

    // The columns the command line takes by default.
    const PictureConvert::SGrid first =
        PictureConvert::GridFor(m_picture.width(), m_picture.height(), std::nullopt, m_nCellWidth, m_nCellHeight);
    // The choices made last time, where there are any.
    const Settings::SPictureChoices last = Settings::PictureChoices();
    // A stored count below 1 counts as none and gives way to the one worked out for this picture;
    // the spin box holds a larger one to kMaxColumns.
    m_pColumns->setValue(last.columns >= 1 ? last.columns : first.columns);
    // findText gives -1 for a style the box does not list, which becomes 0, the first style.
    m_pStyle->setCurrentIndex(std::max(0, m_pStyle->findText(last.style)));
    m_pInvert->setChecked(last.invert);
    m_pColumns->setFocus();
    m_pColumns->selectAll();

    // Connected only after the first values are set, so that setting them starts no conversion.
    // The call at the end of the constructor starts the first one.
    connect(m_pColumns, &QSpinBox::valueChanged, this, &CPictureDlg::OnChoicesChanged);
    connect(m_pStyle, &QComboBox::currentIndexChanged, this, &CPictureDlg::OnChoicesChanged);
    connect(m_pInvert, &QCheckBox::toggled, this, &CPictureDlg::OnChoicesChanged);
    connect(&m_conversion, &CPictureConversion::finished, this, &CPictureDlg::OnConverted);
    connect(m_pBtnOk, &QPushButton::clicked, this, &CPictureDlg::OnOK);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &CPictureDlg::reject);
    m_pProgressTimer->setInterval(100);
    connect(m_pProgressTimer, &QTimer::timeout, this, &CPictureDlg::ShowProgress);
    m_pResizeTimer->setSingleShot(true);
    m_pResizeTimer->setInterval(kResizeSettleMs);
    connect(m_pResizeTimer, &QTimer::timeout, this, &CPictureDlg::OnPreviewResized);

    OnChoicesChanged();
}

CPictureDlg::~CPictureDlg() = default;

// Passes the spin box's count, where the constructor passes nullopt to learn the default. The grid
// is not checked here: OnChoicesChanged puts it through CheckGrid before a conversion may use it.
PictureConvert::SGrid CPictureDlg::Grid() const {
    return PictureConvert::GridFor(m_picture.width(), m_picture.height(), m_pColumns->value(), m_nCellWidth,
                                   m_nCellHeight);
}

// The index is cast straight to EStyle, so the addItem calls in the constructor must keep the
// order of that enum.
PictureConvert::SOptions CPictureDlg::Options() const {
    PictureConvert::SOptions options;
    // The Style box lists the styles in their order.
    options.style = static_cast<PictureConvert::EStyle>(m_pStyle->currentIndex());
    options.invert = m_pInvert->isChecked();
    return options;
}

void CPictureDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Starting a running timer begins its wait again, so a drag gives one redraw, not one for each
    // step: with resizes at 0, 50 and 120 ms it fires at about 320 ms.
    m_pResizeTimer->start();
}

void CPictureDlg::OnPreviewResized() {
    // The art is drawn again for the room the preview has now, unless OK already waits for it.
    if (m_previewSize == m_pPreview->size() || m_bAcceptWhenDone || !m_pBtnOk->isEnabled())
        return;
    // Starts over as for a changed choice: the result at hand is dropped, so an OK pressed from
    // here on waits for the art at the new size.
    OnChoicesChanged();
}

void CPictureDlg::OnChoicesChanged() {
    // Dropped before anything else, so that OK cannot take art made with the earlier choices.
    m_result.reset();
    const PictureConvert::SGrid grid = Grid();
    if (const std::string why = PictureConvert::CheckGrid(grid); !why.empty()) {
        // A conversion for the earlier choices may still be running; once stopped it gives no
        // result, so OnConverted does not fill the preview for a grid that was refused.
        m_conversion.Stop();
        SetWorking(false);
        m_pSize->setText(QStringLiteral("Too many columns: %1.").arg(QString::fromStdString(why)));
        m_pBtnOk->setEnabled(false);
        return;
    }
    m_pSize->setText(QStringLiteral("%1 x %2 characters, %3 x %4 pixels")
                         .arg(grid.columns)
                         .arg(grid.rows)
                         .arg(grid.Width())
                         .arg(grid.Height()));
    // OK may be disabled from a refused grid or a failed conversion; a grid that passes the check
    // makes it usable again.
    m_pBtnOk->setEnabled(true);
    // The size must be set before Start, as it holds only for conversions started afterwards. It
    // is remembered so that OnPreviewResized can tell a real change of room from a resize that
    // ended where it began.
    m_previewSize = m_pPreview->size();
    m_conversion.SetPreviewSize(m_previewSize);
    m_conversion.Start(grid, Options());
    SetWorking(true);
}

// Starts or ends the wait for the progress bar. While the timer is active the clock is left alone,
// so a conversion that replaces a running one does not begin the wait again: with starts at 0 and
// 200 ms the bar still appears at the first tick from 300 ms on. Otherwise quick changes of the
// columns could keep it hidden for as long as they go on.
void CPictureDlg::SetWorking(bool working) {
    if (!working) {
        m_pProgressTimer->stop();
        m_pProgress->setVisible(false);
        return;
    }
    if (!m_pProgressTimer->isActive()) {
        m_working.start();
        m_pProgressTimer->start();
    }
}

void CPictureDlg::ShowProgress() {
    // The timer ticks every 100 ms, but the early ticks do nothing, so a short conversion ends
    // without the bar flashing up.
    if (m_working.elapsed() < kProgressAfterMs)
        return;
    m_pProgress->setValue(m_conversion.Progress());
    m_pProgress->setVisible(true);
}

void CPictureDlg::OnConverted() {
    SetWorking(false);
    // Moves the result out of the converter, so its records are held once, here, until TakeDrawing
    // moves them on.
    m_result = m_conversion.TakeResult();
    if (!m_result)
        return;
    // OnOK may have disabled the choices while it waited, so they are given back here and the wait
    // is called off. OK stays disabled until a changed choice starts another conversion through
    // OnChoicesChanged.
    if (m_result->outOfMemory || m_result->noThread) {
        const bool noThread = m_result->noThread;
        m_result.reset();
        m_bAcceptWhenDone = false;
        m_pColumns->setEnabled(true);
        m_pStyle->setEnabled(true);
        m_pInvert->setEnabled(true);
        m_pBtnOk->setEnabled(false);
        m_pPreview->clear();
        // The box runs an event loop of its own, so it comes last, when the dialog's state is
        // settled.
        ZMessageBox(noThread ? QStringLiteral("The picture cannot be converted now: the system would not start "
                                              "a thread for the conversion. Close other programs, then change "
                                              "the columns to try again.")
                             : QStringLiteral("out of memory"),
                    EMbButtons::Ok, EMbIcon::Stop, QString(), this);
        return;
    }
    m_pPreview->setPixmap(QPixmap::fromImage(m_result->preview));
    // The style and inversion are read from the controls, which still match the result: a change
    // to either would have replaced this conversion.
    m_pPreview->setAccessibleDescription(
        QStringLiteral("The drawing the picture becomes, %1 x %2 characters in the "
                       "%3 style%4.")
            .arg(m_result->grid.columns)
            .arg(m_result->grid.rows)
            .arg(m_pStyle->currentText(), m_pInvert->isChecked() ? QStringLiteral(", inverted") : QString()));
    if (m_bAcceptWhenDone)
        accept();
}

// With a result at hand the dialog closes at once. With a conversion running it stays open, and
// OnConverted accepts when the result comes. With neither there is nothing to take, and the click
// does nothing.
void CPictureDlg::OnOK() {
    if (m_result) {
        accept();
        return;
    }
    if (!m_conversion.IsBusy())
        return;
    // The choices shown are being converted: OK waits for them.
    m_bAcceptWhenDone = true;
    // The choices are locked because a change now would start another conversion, and OK would
    // then take art other than what was shown when it was pressed. Cancel stays usable and gets
    // the focus.
    m_pColumns->setEnabled(false);
    m_pStyle->setEnabled(false);
    m_pInvert->setEnabled(false);
    m_pBtnOk->setEnabled(false);
    m_pBtnCancel->setFocus();
}

void CPictureDlg::accept() {
    // The choices are proposed again for the next picture; a store that cannot be written only
    // loses that.
    Settings::SetPictureChoices({m_pColumns->value(), m_pStyle->currentText(), m_pInvert->isChecked()});
    QDialog::accept();
}

// Escape and the close button also come here by way of QDialog. The conversion is stopped before
// the dialog closes, so no late result can reach OnConverted and accept it.
void CPictureDlg::reject() {
    m_conversion.Stop();
    SetWorking(false);
    QDialog::reject();
}

// The records are moved out, not copied, so this works once for each result: a second call finds
// m_result empty and gives an empty drawing.
CDrawing CPictureDlg::TakeDrawing() {
    if (!m_result)
        return {};
    const PictureConvert::SGrid grid = m_result->grid;
    CDrawing drawing(static_cast<std::int32_t>(grid.Width()), static_cast<std::int32_t>(grid.Height()));
    drawing.AssignRecords(std::move(m_result->records));
    // What is left of the result, the preview image among it, is freed before the indexes ask for
    // memory.
    m_result.reset();
    drawing.BuildIndexes();
    return drawing;
}

std::optional<CDrawing> ConvertPictureWithDialog(QImage picture, int cellWidth, int cellHeight, QWidget* owner) {
    CPictureDlg dlg(std::move(picture), cellWidth, cellHeight, owner);
    if (ZRunModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    // By now the dialog is closed and only the drawing's own memory can fail, so the message has
    // no dialog to belong to.
    try {
        return dlg.TakeDrawing();
    } catch (const std::bad_alloc&) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return std::nullopt;
    }
}

std::optional<CDrawing> ConvertPastedPicture(const QImage& image, int cellWidth, int cellHeight, QWidget* owner) {
    if (image.isNull())
        return std::nullopt;
    // Multiplied as 64-bit: 50000 x 50000 is 2,500,000,000, more than an int holds, and would slip
    // past the limit as a wrong number.
    if (qint64{image.width()} * image.height() > PictureFile::kMaxPixels) {
        ZMessageBox(QStringLiteral("The picture on the clipboard is too large: %1 x %2 pixels, more than %3 million.")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(PictureFile::kMaxPixels >> 20));
        return std::nullopt;
    }
    // Alpha is kept only where the picture has it. The conversion gives a null image when it
    // cannot get the memory, which is tested next.
    QImage picture = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return std::nullopt;
    }
    return ConvertPictureWithDialog(std::move(picture), cellWidth, cellHeight, owner);
}
