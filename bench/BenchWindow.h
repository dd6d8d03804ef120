#pragma once

// A drawing in its window as the program shows it: the document, its view in the scroll area,
// 800 x 600 pixels, shown and painted once. The benchmarks of edits and painting time the user's path
// through it.

#include "core/Drawing.h"
#include "document/ZorvaneDoc.h"
#include "view/CanvasScrollArea.h"
#include "view/ZorvaneView.h"

#include <QApplication>

#include <memory>
#include <utility>

struct SBenchWindow {
    explicit SBenchWindow(CDrawing drawing) {
        doc.SetDrawing(std::move(drawing));
        view = new CZorvaneView(&doc);
        area = std::make_unique<CCanvasScrollArea>(view);
        view->OnInitialUpdate();
        area->resize(800, 600);
        area->show();
        QApplication::processEvents();
    }
    CZorvaneDoc doc;
    CZorvaneView* view = nullptr; // the scroll area's
    std::unique_ptr<CCanvasScrollArea> area;
};
