#pragma once

#include "Tool.h"

// The fill tool: a click gives the palette's character to the 4-connected region of cells that show
// the same character as the clicked one (empty cells form regions too), bounded by the canvas; one
// step of the history.
class CFillTool final : public CTool {
public:
    int CommandId() const override;
    const QCursor& Cursor() const override;
    void Press(CZorvaneView& view, const SToolPoint& at) override;
    void Drag(CZorvaneView&, const SToolPoint&) override {}
    void Release(CZorvaneView&) override {}
    void Cancel(CZorvaneView&) override {}
};
