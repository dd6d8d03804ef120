#pragma once

#include "PictureConversion.h"
#include "core/Drawing.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

// Opening a picture: the art it becomes, shown small as the choices change, with the columns
// (the picture's width / cell width, at most 160, to begin with; the rows follow the picture's
// aspect), the style and inversion, which are proposed again for the next picture once OK takes
// them. The dialog can be resized; the preview grows with it. The conversion runs on a thread of its own; a long one
// shows its progress. OK takes the art (waiting for a conversion that is still running), Cancel or Escape stops
// everything and makes nothing.
class CPictureDlg : public QDialog {
    Q_OBJECT
public:
    // picture: as the picture layer reads it; cellWidth and cellHeight: the cells the art is
    // placed on, 1 to PictureConvert::kMaxCell each.
    CPictureDlg(QImage picture, int cellWidth, int cellHeight, QWidget* parent = nullptr);
    ~CPictureDlg() override;

    // After OK: the drawing made, its canvas the grid's. Throws std::bad_alloc.
    CDrawing TakeDrawing();

    void accept() override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PictureConvert::SGrid Grid() const;
    PictureConvert::SOptions Options() const;
    // The choices changed: a new conversion starts, or the reason none can is shown.
    void OnChoicesChanged();
    void OnConverted();
    void OnOK();
    void ShowProgress();
    void SetWorking(bool working);
    void OnPreviewResized();

    QImage m_picture;
    int m_nCellWidth;
    int m_nCellHeight;
    CPictureConversion m_conversion;
    std::optional<CPictureConversion::SResult> m_result; // the last conversion, for the preview and OK
    bool m_bAcceptWhenDone = false;

    QLabel* m_pPreview;
    QLabel* m_pSize;
    QSpinBox* m_pColumns;
    QComboBox* m_pStyle;
    QCheckBox* m_pInvert;
    QProgressBar* m_pProgress;
    QPushButton* m_pBtnOk;
    QPushButton* m_pBtnCancel;
    QTimer* m_pProgressTimer;
    QTimer* m_pResizeTimer;  // the preview is drawn again once a resize has settled
    QSize m_previewSize;     // the room of the preview last asked for
    QElapsedTimer m_working; // since the conversion running began
};

// The dialog run on a picture as the picture layer reads it: the drawing OK made, or nothing when
// it was cancelled, or after the message, when memory ran out.
std::optional<CDrawing> ConvertPictureWithDialog(QImage picture, int cellWidth, int cellHeight, QWidget* owner);
// The same for a picture another program put on the clipboard, which has no file and any format:
// one larger than the picture layer reads is refused with a message.
std::optional<CDrawing> ConvertPastedPicture(const QImage& image, int cellWidth, int cellHeight, QWidget* owner);
