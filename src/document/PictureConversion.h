#pragma once

#include "core/DrawPos.h"
#include "core/PictureConvert.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThread;

// Converts one picture into drawings on a thread of its own, one conversion at a time, so the
// window stays responsive however large the picture. Asking for another conversion while one runs
// stops the running one (its result is never given) and starts the new one after it. Each result
// comes with a small picture of the art as the canvas shows it.
class CPictureConversion : public QObject {
    Q_OBJECT
public:
    struct SResult {
        PictureConvert::SGrid grid;
        PictureConvert::SOptions options;
        std::vector<CDrawPos> records;
        QImage preview;           // the art in grey, within the preview size given
        bool outOfMemory = false; // no records, no preview
        bool noThread = false;    // the conversion's thread could not start: no records, no preview
    };

    // picture: upright (A)RGB32, as the picture layer reads it; previewSize: the most the
    // preview may take.
    CPictureConversion(QImage picture, QSize previewSize, QObject* parent = nullptr);
    // Stops the running conversion and waits for its thread.
    ~CPictureConversion() override;
    CPictureConversion(const CPictureConversion&) = delete;
    CPictureConversion& operator=(const CPictureConversion&) = delete;

    // Converts on this grid (which must pass PictureConvert::CheckGrid) with these options.
    void Start(const PictureConvert::SGrid& grid, const PictureConvert::SOptions& options);
    // The most the preview of the conversions started from now on may take.
    void SetPreviewSize(QSize previewSize) { m_previewSize = previewSize; }
    // Stops whatever runs or waits; no result comes.
    void Stop();
    bool IsBusy() const { return m_pThread != nullptr; }
    // How far the running conversion has come, 0 to 1000.
    int Progress() const;

    // The last result given (see finished); empty before the first.
    const std::optional<SResult>& Result() const { return m_result; }
    std::optional<SResult> TakeResult() { return std::exchange(m_result, std::nullopt); }

signals:
    // A conversion asked for has ended; its result is in Result().
    void finished();

private:
    struct SJob;
    struct SGreyCache;
    void Launch();
    void OnThreadDone();

    QImage m_picture;
    QSize m_previewSize;
    QThread* m_pThread = nullptr;
    std::shared_ptr<SJob> m_pJob;             // the running one
    std::shared_ptr<SGreyCache> m_pGreyCache; // touched by one job at a time
    struct SRequest {
        PictureConvert::SGrid grid;
        PictureConvert::SOptions options;
    };
    std::optional<SRequest> m_pending;
    std::optional<SResult> m_result;
};
