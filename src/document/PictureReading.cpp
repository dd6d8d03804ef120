#include "PictureReading.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// A reading shorter than this shows no dialog.
constexpr int kProgressAfterMs = 400;
} // namespace

SPictureReading ReadPictureToOpen(const QString& path, QWidget* owner) {
    const std::string native = QFile::encodeName(path).toStdString();
    const std::string name = path.toStdString();
    // Shared with the thread, which may outlive this call once the user has cancelled.
    auto control = std::make_shared<PictureFile::SReadControl>();
    auto result = std::make_shared<PictureFile::SPicture>();
    QThread* thread =
        QThread::create([native, name, control, result] { *result = PictureFile::Read(native, name, control.get()); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) { // no thread to be had: read here
        delete thread;
        return {PictureFile::Read(native, name), false};
    }

    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog progress(owner);
    auto* label = new QLabel(&progress);
    label->setTextFormat(Qt::PlainText); // a file's name is never markup
    progress.setLabel(label);
    progress.setLabelText(QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()));
    progress.setWindowTitle(QStringLiteral("Zorvane"));
    progress.setAccessibleName(QStringLiteral("Reading picture"));
    progress.setWhatsThis(QStringLiteral("How far the reading of a large picture has come. Cancel stops it and "
                                         "opens nothing."));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setRange(0, 1000);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setValue(0);
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancelled, &loop, control] {
        cancelled = true;
        control->stop = true;
        loop.quit();
    });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &progress, [&progress, control] {
        // The bytes are all read before the last and longest part of some decodings: the bar
        // stops short of its end until the picture is there.
        progress.setValue(std::min(control->progress.load(), 950));
    });
    ticks.start(100);
    if (!thread->isFinished())
        loop.exec();
    if (cancelled)
        return {{}, true};
    return {std::move(*result), false};
}
