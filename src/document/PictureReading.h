#pragma once

#include "picture/PictureFile.h"

#include <QString>

class QWidget;

struct SPictureReading {
    PictureFile::SPicture picture;
    bool cancelled = false; // the user stopped the reading: no picture, nothing to tell
};

// Reads a picture to open it on a thread of its own while the event loop runs, so the windows go
// on answering (the desktop, the recovery timer, repaints); input to them waits, as under a modal
// dialog. A reading that takes more than a moment shows how far it has come in a dialog owned by
// owner, whose Cancel gives up at once: the reading, which the picture layer bounds, ends on its
// own and its result is dropped. Where no thread can be started, the picture is read here.
SPictureReading ReadPictureToOpen(const QString& path, QWidget* owner);
