// The selection, the floating block and the clipboard: cut, copy, paste, delete, moves.

#include "ZorvaneView.h"

#include "CanvasAccessible.h"
#include "GlyphImages.h"
#include "core/CellText.h"
#include "document/PictureDlg.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The clipboard's private form of a block: every record of every cell, stacked ones included.
const QString kBlockMime = QStringLiteral("application/x-zorvane-block");

// The most text a copy puts on the clipboard: a whole large canvas would be gigabytes of spaces.
constexpr std::size_t kMaxCopyBytes = std::size_t{64} << 20;

const QColor kSelectionTint(0, 96, 255, 56);

// A negative count becomes 0 and one above INT_MAX becomes INT_MAX, so a 64-bit size never wraps
// when it goes into a QSize.
int ToInt(qint64 n) { return static_cast<int>(std::clamp<qint64>(n, 0, INT_MAX)); }

// The cells a floating block covers, as far as a rectangle can reach (a block of text may be wider than any canvas).
QRect BlockRect(const CZorvaneView::SFloating& floating) {
    // The size is cut so that position plus size stays within int. With the block at column 10 the
    // width is at most INT_MAX - 10, so the rectangle's right edge, 10 + width - 1, still fits.
    const QPoint at = floating.cell;
    return QRect(at, QSize(ToInt(std::min<qint64>(floating.block.Columns(), qint64{INT_MAX} - at.x())),
                           ToInt(std::min<qint64>(floating.block.Rows(), qint64{INT_MAX} - at.y()))));
}

// A frame one pixel wide just inside a rectangle, in black and white dashes: it reads on white,
// on black glyphs and in every skin's margin.
void PaintDashedFrame(QPainter& painter, const QRect& frame) {
    // Clipping goes off and the pen and brush are replaced without being restored, so a caller
    // that needs its own painter state has to save it first.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    // A one-pixel outline covers one pixel more than the rectangle's width and height. Taking 1
    // off both keeps it inside: a 24 by 16 frame is drawn as 23 by 15 and touches exactly 24 by 16
    // pixels.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    // The black dashes go over the solid white outline just drawn, so white shows in the gaps:
    // three units on, three off.
    QPen dashes(Qt::black, 0, Qt::CustomDashLine);
    dashes.setDashPattern({3, 3});
    painter.setPen(dashes);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

// Whether the clipboard holds something to paste, asked of its owner once for each change. The
// commands' states are computed whenever the program falls idle; asking each time, an owner that
// never answers (a program that hangs) would hold every idle moment for the platform's clipboard
// timeout, and the program would all but stop.
bool ClipboardCanPaste() {
    // Both statics outlive the call and are shared by every view. An empty value means the
    // clipboard has changed since it was last asked.
    static std::optional<bool> known;
    static QPointer<QClipboard> followed;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The change signal is connected once for each clipboard object. The QPointer turns null if
    // that object is destroyed, so a later one is followed afresh and the old answer is thrown
    // away.
    if (followed != clipboard) {
        followed = clipboard;
        known.reset();
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { known.reset(); });
    }
    if (!known) {
        const QMimeData* mime = clipboard->mimeData();
        // Its formats first: each test below asks for them again while the owner has not answered.
        known =
            mime && !mime->formats().isEmpty() && (mime->hasText() || mime->hasFormat(kBlockMime) || mime->hasImage());
    }
    return *known;
}

// Only exactly 1 takes the singular: 1 gives "1 column", while 0 and 3 give "0 columns" and "3
// columns".
QString Count(qint64 n, const char* one, const char* many) {
    return n == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                  : QStringLiteral("%1 %2").arg(n).arg(QLatin1String(many));
}

} // namespace

void CZorvaneView::MapEditCommands() {
    MapCommand(ID_EDIT_COPY, [this] { OnCopy(); });
    MapCommand(ID_EDIT_CUT, [this] { OnCut(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
    MapCommand(ID_EDIT_PASTE, [this] { OnPaste(); });
    MapCommand(ID_EDIT_SELECT_ALL, [this] {
        const SCellGrid cells = GetCellGrid();
        if (cells.columns > 0 && cells.rows > 0)
            SetSelection(QRect(0, 0, cells.columns, cells.rows));
    });
    // PlaceFloating and PaintFloating both read this setting, so switching it while a block floats
    // changes the preview and the later placing alike.
    MapCommand(ID_EDIT_PASTE_SPACES, [] { Settings::SetPasteSpacesOver(!Settings::PasteSpacesOver()); });
    // Copy, Cut and Delete work on m_selection, not on the floating block. They stay off while a
    // block floats, even if Select All has set a selection beside it.
    const auto selected = [this](CCmdUI& ui) { ui.Enable(m_selection.has_value() && !m_floating); };
    MapUpdate(ID_EDIT_COPY, selected);
    MapUpdate(ID_EDIT_CUT, selected);
    MapUpdate(ID_EDIT_DELETE, selected);
    MapUpdate(ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(m_bCanvas && ClipboardCanPaste()); });
    MapUpdate(ID_EDIT_SELECT_ALL, [this](CCmdUI& ui) { ui.Enable(m_bCanvas && GetCellCursor().has_value()); });
    MapUpdate(ID_EDIT_PASTE_SPACES, [](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(Settings::PasteSpacesOver());
    });
}

// On a grid of 80 columns, -3 becomes 0 and 95 becomes 79. An empty grid gives cell (0, 0): the
// inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow.
QPoint CZorvaneView::ClampCell(const QPoint& cell, const SCellGrid& cells) const {
    return QPoint(std::clamp(cell.x(), 0, std::max(cells.columns - 1, 0)),
                  std::clamp(cell.y(), 0, std::max(cells.rows - 1, 0)));
}

QRect CZorvaneView::CellsToView(const QRect& cellArea, const SCellGrid& cells) const {
    // Cut to the grid first: the whole cells lie on the canvas, so their pixels stay in range.
    const QRect inside = cellArea.intersected(QRect(0, 0, cells.columns, cells.rows));
    if (inside.isEmpty())
        return {};
    // Cells turn into canvas pixels before the view's transform is applied. With cells 8 pixels
    // wide, columns 2 to 4 start at pixel 16 and are 24 wide.
    const QRect pixels(QPoint(inside.left() * cells.cellWidth, inside.top() * cells.cellHeight),
                       QSize(inside.width() * cells.cellWidth, inside.height() * cells.cellHeight));
    return m_transform.ToView(pixels);
}

void CZorvaneView::UpdateCellArea(const std::optional<QRect>& cellArea, const SCellGrid& cells) {
    if (cellArea)
        update(CellsToView(*cellArea, cells).adjusted(-1, -1, 1, 1));
}

// The area may come with its corners in any order. It is normalized and cut to the grid, and if
// nothing is left the selection is cleared, so m_selection never holds an empty rectangle.
void CZorvaneView::SetSelection(const std::optional<QRect>& cellArea) {
    const SCellGrid cells = StepOrCurrentGrid();
    std::optional<QRect> kept;
    if (cellArea && cells.columns > 0 && cells.rows > 0) {
        const QRect inside = cellArea->normalized().intersected(QRect(0, 0, cells.columns, cells.rows));
        if (!inside.isEmpty())
            kept = inside;
    }
    // An unchanged selection causes no repaint and no accessibility notice, and leaves the anchor
    // alone.
    if (kept == m_selection)
        return;
    UpdateCellArea(m_selection, cells);
    m_selection = kept;
    // The anchor goes with the selection. When a selection is kept, the old anchor stays, and a
    // caller that starts from another corner sets it after this call, as OnSelectingKey does.
    if (!kept)
        m_ptSelectionAnchor.reset();
    UpdateCellArea(m_selection, cells);
    CanvasAccessible::SelectionChanged(this, cells);
}

void CZorvaneView::Float(SFloating floating) {
    const SCellGrid cells = StepOrCurrentGrid();
    // The order matters. Dropping an earlier block that was being moved brings its selection back,
    // so the selection is cleared after that; the other way round, it would reappear beside the
    // new block.
    DropFloating();
    SetSelection(std::nullopt);
    floating.cell = ClampCell(floating.cell, cells);
    m_floating = std::move(floating);
    UpdateCellArea(BlockRect(*m_floating), cells);
}

void CZorvaneView::MoveFloatingTo(const QPoint& cell) {
    if (!m_floating)
        return;
    const SCellGrid cells = StepOrCurrentGrid();
    // Only the block's top left cell is held on the canvas, so the rest may hang over the right or
    // bottom edge. On 80 columns, a block 10 wide can stand at column 79 with 9 columns outside.
    const QPoint to = ClampCell(cell, cells);
    if (to == m_floating->cell)
        return;
    // The old place is marked for repainting before the cell changes, and the new place after it;
    // otherwise the block would leave its image behind.
    UpdateCellArea(BlockRect(*m_floating), cells);
    m_floating->cell = to;
    UpdateCellArea(BlockRect(*m_floating), cells);
    SetCellCursor(to.x(), to.y(), cells);
}

// Nothing in the document needs undoing here, since lifting a block does not edit it. The repaint
// area and the origin are read before the reset destroys them.
void CZorvaneView::DropFloating() {
    if (!m_floating)
        return;
    const SCellGrid cells = StepOrCurrentGrid();
    UpdateCellArea(BlockRect(*m_floating), cells);
    const std::optional<QRect> moved = m_floating->moved;
    m_floating.reset();
    m_ptFloatGrip.reset();
    SetSelection(moved); // a move let go of: its selection is back where it was
}

void CZorvaneView::PlaceFloating() {
    if (!m_floating || !m_pDocument)
        return;
    const SCellGrid cells = StepOrCurrentGrid();
    // The block is taken out of the view's state first, so nothing called from here on finds it
    // still floating, and SetSelection below marks the placed cells with no block afloat.
    const SFloating floating = std::move(*m_floating);
    m_floating.reset();
    m_ptFloatGrip.reset();
    UpdateCellArea(BlockRect(floating), cells);
    CZorvaneDoc::SPlaced placed;
    {
        // One edit spans both the clearing and the placing, and it ends with this scope, before
        // any message is shown.
        const CZorvaneDoc::CEdit edit(*m_pDocument, floating.stepLabel);
        // The origin is cleared before the block is placed because the two may overlap. For
        // columns 5 to 8 moved to 6 to 9, clearing afterwards would wipe columns 6 to 8 of the
        // block just placed.
        if (floating.moved)
            ClearSelectedCellsIn(*floating.moved, cells);
        placed = m_pDocument->PlaceBlock(floating.block, floating.cell, QSize(cells.cellWidth, cells.cellHeight),
                                         QSize(cells.columns, cells.rows), Settings::PasteSpacesOver());
    }
    SetSelection(BlockRect(floating));
    if (placed.columnsLeftOut > 0 || placed.rowsLeftOut > 0)
        ZMessageBox(
            QStringLiteral("The block reached past the edge of the drawing: %1 and %2 of it were left out.")
                .arg(Count(placed.columnsLeftOut, "column", "columns"), Count(placed.rowsLeftOut, "row", "rows")),
            EMbButtons::Ok, EMbIcon::Information);
}

// A move records the area it came from and a copy does not. That one field decides whether
// PlaceFloating clears the origin and whether DropFloating selects it again. The original cells
// stay in the drawing until the block is placed.
void CZorvaneView::LiftSelection(bool copy) {
    if (!m_selection || !m_pDocument)
        return;
    const SCellGrid cells = StepOrCurrentGrid();
    const QRect area = *m_selection;
    SFloating floating{CCellBlock::Lift(m_pDocument->GetDrawing(), cells.cellWidth, cells.cellHeight, area.left(),
                                        area.top(), area.width(), area.height()),
                       area.topLeft(), copy ? std::nullopt : std::optional<QRect>(area),
                       copy ? QStringLiteral("Copy Block") : QStringLiteral("Move Block")};
    Float(std::move(floating));
}

// The caller must have a document and an open edit: PlaceFloating and ClearSelectedCells see to
// both, and nothing here checks for them.
void CZorvaneView::ClearSelectedCellsIn(const QRect& cellArea, const SCellGrid& cells) {
    const QRect inside = cellArea.intersected(QRect(0, 0, cells.columns, cells.rows)); // the grid may have changed
    if (inside.isEmpty())
        return;
    const QRect pixels(QPoint(inside.left() * cells.cellWidth, inside.top() * cells.cellHeight),
                       QSize(inside.width() * cells.cellWidth, inside.height() * cells.cellHeight));
    m_pDocument->RemoveDrawPosIn(pixels);
}

// Returns true only once the clipboard has been set, which is what lets OnCut erase the cells
// without losing them.
bool CZorvaneView::CopySelection(const SCellGrid& cells) {
    if (!m_selection || !m_pDocument)
        return false;
    const QRect area = *m_selection;
    const CCellBlock block = CCellBlock::Lift(m_pDocument->GetDrawing(), cells.cellWidth, cells.cellHeight, area.left(),
                                              area.top(), area.width(), area.height());
    const std::optional<std::string> text =
        CellText::Lines(m_pDocument->GetDrawing(), cells.cellWidth, cells.cellHeight, area.left(), area.top(),
                        area.width(), area.height(), kMaxCopyBytes);
    // Leaving here comes before the clipboard is touched, so its former contents survive a copy
    // that is too large.
    if (!text) {
        ZMessageBox(QStringLiteral("The selection is too large to copy: select fewer cells."));
        return false;
    }
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(*text));
    const std::string bytes = block.Encode();
    mime->setData(kBlockMime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of the mime object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

void CZorvaneView::OnCopy() { CopySelection(GetCellGrid()); }

void CZorvaneView::OnCut() {
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    // The copy comes first, and the cells are cleared only if it succeeded. Both steps use the
    // same grid, so they cover the same cells.
    if (CopySelection(cells))
        ClearSelectedCells(QStringLiteral("Cut"), cells);
}

void CZorvaneView::OnDelete() {
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    ClearSelectedCells(QStringLiteral("Delete"), cells);
}

// The selection itself stays after its cells are cleared, so a paste that follows lands at its top
// left cell.
void CZorvaneView::ClearSelectedCells(const QString& label, const SCellGrid& cells) {
    if (!m_selection || !m_pDocument)
        return;
    const CZorvaneDoc::CEdit edit(*m_pDocument, label);
    ClearSelectedCellsIn(*m_selection, cells);
}

void CZorvaneView::OnPaste() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    const std::optional<QPoint> cursor = GetCellCursor(cells);
    if (!mime || !cursor)
        return;
    PasteFrom(*mime, m_selection ? m_selection->topLeft() : *cursor);
}

// Serves both the clipboard and drops. The private form is tried first because it keeps stacked
// records; if it does not decode, the text is used instead. A picture counts only when there is no
// text.
void CZorvaneView::PasteFrom(const QMimeData& mime, const QPoint& cell) {
    if (mime.hasFormat(kBlockMime)) {
        const QByteArray bytes = mime.data(kBlockMime);
        if (std::optional<CCellBlock> block =
                CCellBlock::Decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            Float(SFloating{std::move(*block), cell, std::nullopt, QStringLiteral("Paste")});
            return;
        }
    }
    if (!mime.hasText()) {
        if (mime.hasImage())
            PastePicture(qvariant_cast<QImage>(mime.imageData()), cell);
        return;
    }
    const QByteArray utf8 = mime.text().toUtf8();
    std::size_t unknown = 0;
    CCellBlock block =
        CCellBlock::FromText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), unknown);
    Float(SFloating{std::move(block), cell, std::nullopt, QStringLiteral("Paste")});
    // The block already floats when this is shown, so the message only informs and does not hold
    // back the paste.
    if (unknown > 0)
        ZMessageBox(QStringLiteral("%1 of the text had no place in a drawing and became \"?\".")
                        .arg(Count(static_cast<qint64>(unknown), "character", "characters")),
                    EMbButtons::Ok, EMbIcon::Information);
}

void CZorvaneView::PastePicture(const QImage& image, const QPoint& cell) {
    const SCellGrid cells = StepOrCurrentGrid();
    if (cells.cellWidth > PictureConvert::kMaxCell || cells.cellHeight > PictureConvert::kMaxCell) {
        ZMessageBox(QStringLiteral("A picture can be pasted only on cells of at most %1 x %1 pixels: make the "
                                   "cells smaller with Option > Grid.")
                        .arg(PictureConvert::kMaxCell));
        return;
    }
    std::optional<CDrawing> drawing = ConvertPastedPicture(image, cells.cellWidth, cells.cellHeight, this);
    // With no converted drawing nothing changes: a block already floating and the selection both
    // stay.
    if (!drawing)
        return;
    // The block is lifted from the converted drawing, not from the document. Its size is counted
    // in whole cells by integer division: 100 pixels on cells 8 wide give 12 columns.
    Float(SFloating{CCellBlock::Lift(*drawing, cells.cellWidth, cells.cellHeight, 0, 0,
                                     drawing->GetWidth() / cells.cellWidth, drawing->GetHeight() / cells.cellHeight),
                    cell, std::nullopt, QStringLiteral("Paste Picture")});
}

// True means the key is used up, even when the block is against an edge and cannot move. False
// passes the key on to the rest of OnKeyDown, with the block still afloat.
bool CZorvaneView::OnFloatingKey(int key, const SCellGrid& cells) {
    if (!m_floating)
        return false;
    const QPoint at = m_floating->cell;
    switch (key) {
    case Qt::Key_Left: MoveFloatingTo(at + QPoint(-1, 0)); return true;
    case Qt::Key_Right: MoveFloatingTo(at + QPoint(1, 0)); return true;
    case Qt::Key_Up: MoveFloatingTo(at + QPoint(0, -1)); return true;
    case Qt::Key_Down: MoveFloatingTo(at + QPoint(0, 1)); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: PlaceFloating(); return true;
    case Qt::Key_Escape: DropFloating(); return true;
    default: break;
    }
    Q_UNUSED(cells);
    return false;
}

void CZorvaneView::PaintSelection(QPainter& painter, const SCellGrid& cells) const {
    if (!m_selection)
        return;
    const QRect area = CellsToView(*m_selection, cells);
    painter.setClipping(false);
    painter.fillRect(area, kSelectionTint);
    PaintDashedFrame(painter, area);
}

void CZorvaneView::PaintFloating(QPainter& painter, const QRect& exposed, const SCellGrid& cells) const {
    if (!m_floating)
        return;
    const QRect frame = CellsToView(BlockRect(*m_floating), cells);
    painter.save();
    // The glyphs and white fills stay within the exposed part of the canvas, though the block may
    // reach past it.
    painter.setClipRect(exposed.intersected(CanvasRect()));
    const bool spacesOver = Settings::PasteSpacesOver();
    const QPoint origin(m_floating->cell.x() * cells.cellWidth, m_floating->cell.y() * cells.cellHeight);
    // When spaces paste over, the whole block is opaque. Otherwise only cells that hold a record
    // get a white ground, further down, and the drawing shows through the gaps.
    if (spacesOver)
        painter.fillRect(frame, Qt::white);
    const QImage& atlas = GlyphImages::Atlas();
    for (const CCellBlock::SRecord& r : m_floating->block.Records()) {
        // The sum is made in 64 bits, as a very wide block could overflow int. Records past this
        // test lie on the canvas, which also keeps the pixel products below in range.
        if (qint64{m_floating->cell.x()} + r.column >= cells.columns ||
            qint64{m_floating->cell.y()} + r.row >= cells.rows)
            continue; // past the canvas: left out when placed
        const QPoint cellCorner = origin + QPoint(r.column * cells.cellWidth, r.row * cells.cellHeight);
        const QRect target = m_transform.ToView(QRect(cellCorner + QPoint(r.dx, r.dy), QSize(8, 16)));
        if (!target.intersects(exposed))
            continue;
        if (!spacesOver)
            painter.fillRect(m_transform.ToView(QRect(cellCorner, QSize(cells.cellWidth, cells.cellHeight))),
                             Qt::white);
        painter.drawImage(target, atlas, GlyphImages::SourceRect(static_cast<unsigned char>(r.ch)));
    }
    // The clip is lifted before the frame is drawn, since the frame is painted without one.
    painter.restore();
    PaintDashedFrame(painter, frame);
}

void CZorvaneView::dragEnterEvent(QDragEnterEvent* event) {
    // Files dropped open as drawings (the main window takes them); text pastes where it is dropped.
    const QMimeData* mime = event->mimeData();
    // A drag that carries only a picture is turned away here, although PasteFrom can take one from
    // the clipboard.
    if (m_bCanvas && mime && !mime->hasUrls() && (mime->hasText() || mime->hasFormat(kBlockMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CZorvaneView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    const SCellGrid cells = GetCellGrid();
    const CStepGrid step(*this, cells);
    if (!mime || mime->hasUrls() || !m_bCanvas) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop position decides the place, whatever is selected, unlike OnPaste. Clamping brings a
    // drop outside the cells to the nearest one.
    PasteFrom(*mime, ClampCell(CellAt(event->position().toPoint(), cells), cells));
    // With the focus here, the arrows, Return and Escape reach the block that now floats.
    setFocus(Qt::OtherFocusReason);
}
