/*
 * Converts a picture to character records and a grey preview on a worker thread, one worker at a
 * time. Start leaves its request in m_pending, Launch moves it into a new job, and OnThreadDone
 * either launches the next request or publishes the result and emits finished. The grey cache
 * passes from worker to worker and needs no lock, because the next starts only after the last has
 * ended. m_pThread and m_pJob are set and cleared together.
 */
#include "PictureConversion.h"

#include "core/CanvasRaster.h"
#include "core/GridStyle.h"
#include "core/PictureScale.h"
#include "picture/PictureFile.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <new>

// Shared by the object and its worker. Only the two atomics are used from both sides during a run;
// the result is read once the thread has ended.
struct CPictureConversion::SJob {
    SRequest request;
    std::atomic<bool> stop = false;
    std::atomic<int> progress = 0; // 0 to 1000
    SResult result;
};

// The grey picture of the last grid: a change of style or inversion needs no new scaling.
struct CPictureConversion::SGreyCache {
    // The grid that grey was made for, set only after a complete scaling; an empty grey means
    // nothing is cached.
    PictureConvert::SGrid grid;
    std::vector<std::uint8_t> grey;
};

namespace {

// The art as the canvas shows it, without grid lines, brought down to fit the preview in grey, light
// averaged as an eye does from afar; a small one is enlarged twice at most, by whole pixels.
QImage RenderPreview(const std::vector<CDrawPos>& records, const PictureConvert::SGrid& grid, QSize fit,
                     const std::atomic<bool>& stop) {
    const auto width = static_cast<std::int32_t>(grid.Width());
    const auto height = static_cast<std::int32_t>(grid.Height());
    // A canvas that is refused gives a null image; the records are still delivered, without a
    // preview.
    if (CanvasRaster::CheckCanvas(width, height) != CanvasRaster::ESizeCheck::Fits)
        return {};
    // For a fit of 300 by 300, a canvas of 800 by 600 gets 0.375 and becomes 300 by 225; one of
    // 200 by 100 gets 1.5, floored to 1, and keeps its size.
    double scale =
        std::min({2.0, static_cast<double>(fit.width()) / width, static_cast<double>(fit.height()) / height});
    if (scale > 1.0)
        scale = std::floor(scale); // enlarged by whole pixels, so the glyphs stay sharp
    // A very flat canvas could round down to no pixels at all: 2 rows at scale 0.1 give 0, raised
    // to 1.
    const int previewWidth = std::max(1, static_cast<int>(width * scale));
    const int previewHeight = std::max(1, static_cast<int>(height * scale));
    SGridStyle style;
    style.bShow = false;
    style.nCellWidth = grid.cellWidth;
    style.nCellHeight = grid.cellHeight;
    CanvasRaster::CCanvasBits bits(width, height, style);
    bits.Place(records);
    PictureScale::CAreaScaler scaler(width, height, previewWidth, previewHeight);
    std::vector<float> row(static_cast<std::size_t>(width));
    for (std::int32_t y = 0; y < height; ++y) {
        if (y % 256 == 255 && stop)
            return {};
        const std::uint8_t* bitsRow = bits.Row(y);
        // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1, shifted
        // right by 5.
        for (std::int32_t x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = (bitsRow[x / 8] >> (7 - x % 8)) & 1 ? 1.0F : 0.0F;
        scaler.AddRow(row.data());
    }
    const std::vector<std::uint8_t> grey = scaler.Finish();
    QImage preview(previewWidth, previewHeight, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its scan lines to multiples of four bytes.
    for (int y = 0; y < previewHeight; ++y)
        std::copy_n(grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(previewWidth), previewWidth,
                    preview.scanLine(y));
    return preview;
}

bool SameGrid(const PictureConvert::SGrid& a, const PictureConvert::SGrid& b) {
    return a.columns == b.columns && a.rows == b.rows && a.cellWidth == b.cellWidth && a.cellHeight == b.cellHeight;
}

} // namespace

CPictureConversion::CPictureConversion(QImage picture, QSize previewSize, QObject* parent)
    : QObject(parent), m_picture(std::move(picture)), m_previewSize(previewSize),
      m_pGreyCache(std::make_shared<SGreyCache>()) {}

// Blocks until the worker notices the stop flag and returns, since a running QThread must not be
// deleted.
CPictureConversion::~CPictureConversion() {
    m_pending.reset();
    if (m_pThread) {
        m_pJob->stop = true;
        m_pThread->wait();
        delete m_pThread;
    }
}

// Only the newest request waits: with A running, calls for B and then C stop A and run C, and B is
// never launched.
void CPictureConversion::Start(const PictureConvert::SGrid& grid, const PictureConvert::SOptions& options) {
    m_result.reset();
    m_pending = SRequest{grid, options};
    if (m_pThread)
        m_pJob->stop = true; // the next starts once it has stopped
    else
        Launch();
}

void CPictureConversion::Stop() {
    m_pending.reset();
    if (m_pJob)
        m_pJob->stop = true;
}

int CPictureConversion::Progress() const { return m_pJob ? m_pJob->progress.load() : 0; }

// Needs a request in m_pending and no current thread. The worker captures copies and shared
// pointers, never this object.
void CPictureConversion::Launch() {
    auto job = std::make_shared<SJob>();
    job->request = *std::exchange(m_pending, std::nullopt);
    m_pJob = job;
    m_pThread = QThread::create([job, picture = m_picture, cache = m_pGreyCache, previewSize = m_previewSize] {
        const PictureConvert::SGrid& grid = job->request.grid;
        SResult& result = job->result;
        result.grid = grid;
        result.options = job->request.options;
        try {
            // Scaling takes the first half of the way, converting the second.
            if (!SameGrid(cache->grid, grid) || cache->grey.empty()) {
                // Emptied first, so that a scaling that fails midway cannot leave old values to be
                // taken for the new grid's.
                cache->grey.clear();
                cache->grey = PictureFile::GreyFor(picture, grid, [&job, &picture](int rows) {
                    job->progress = static_cast<int>(std::int64_t{rows} * 500 / std::max(1, picture.height()));
                    return !job->stop;
                });
                if (job->stop) {
                    // A partly filled picture must not pass for a finished one on the next run.
                    cache->grey.clear();
                    return;
                }
                cache->grid = grid;
            }
            std::optional<std::vector<CDrawPos>> records =
                PictureConvert::Convert(cache->grey.data(), grid, result.options, [&job, &grid](std::int32_t rows) {
                    // Runs from 500 to 950, so 30 of 60 rows give 725; the rest is left for the
                    // preview.
                    job->progress = 500 + static_cast<int>(std::int64_t{rows} * 450 / std::max(1, grid.rows));
                    return !job->stop;
                });
            if (!records)
                return;
            result.records = std::move(*records);
            result.preview = RenderPreview(result.records, grid, previewSize, job->stop);
            job->progress = 1000;
        } catch (const std::bad_alloc&) {
            // Gives the memory back and keeps the grid and options, so the receiver can tell which
            // request failed. An exception leaving the thread function would end the program.
            cache->grey.clear();
            cache->grey.shrink_to_fit();
            result = SResult{};
            result.grid = grid;
            result.options = job->request.options;
            result.outOfMemory = true;
        }
    });
    connect(m_pThread, &QThread::finished, this, &CPictureConversion::OnThreadDone);
    m_pThread->start();
    // A thread that could not start (a process limit, no room for its stack) is neither running
    // nor finished: the request ends at once, unconverted, and says why.
    if (!m_pThread->isRunning() && !m_pThread->isFinished()) {
        delete std::exchange(m_pThread, nullptr);
        m_pJob = nullptr;
        m_pending.reset();
        m_result = SResult{job->request.grid, job->request.options, {}, {}, false, true};
        // Queued, so the signal arrives after the current call has returned, with m_result already
        // set.
        QMetaObject::invokeMethod(this, &CPictureConversion::finished, Qt::QueuedConnection);
    }
}

void CPictureConversion::OnThreadDone() {
    // QThread emits finished shortly before the thread has really ended, so it is waited for
    // before being deleted.
    m_pThread->wait();
    delete std::exchange(m_pThread, nullptr);
    const std::shared_ptr<SJob> job = std::exchange(m_pJob, nullptr);
    if (m_pending) {
        Launch();
        return;
    }
    // With nothing pending, a set flag comes from Stop: the result is dropped, even a complete
    // one, and no signal follows.
    if (job->stop)
        return;
    m_result = std::move(job->result);
    emit finished();
}
