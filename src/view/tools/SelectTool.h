#pragma once

#include "Tool.h"

// The Select tool: a drag from cell to cell selects the rectangle between them. A drag that starts
// inside the selection lifts its block and moves it, leaving its cells clear (with Ctrl, a copy);
// the move is placed at the release, as one step.
class CSelectTool final : public CTool {
public:
    int CommandId() const override;
    const QCursor& Cursor() const override;
    void Press(CZorvaneView& view, const SToolPoint& at) override;
    void Drag(CZorvaneView& view, const SToolPoint& at) override;
    void Release(CZorvaneView& view) override;
    void Cancel(CZorvaneView& view) override;

private:
    enum class EGesture { None, Selecting, Moving };
    EGesture m_eGesture = EGesture::None;
    QPoint m_ptAnchor; // the cell the selection began at, or the pointer's cell in the lifted block
};
