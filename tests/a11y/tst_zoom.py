#!/usr/bin/env python3
"""Where a screen reader or a magnifier is told a cell of the canvas is, at every zoom level: the
canvas's character rectangles over the accessibility bus follow the zoom keys. Run inside
a11y_session.py, with ZORVANE_PROGRAM naming the program."""

import unittest

import pyatspi

from zorvane_a11y import ProgramTest, describe, press, wait_for, walk

COLUMNS = 400 // 8  # a new drawing's canvas, 400 x 208, in cells of 8 x 16
CELL = (3, 2)  # column and row of the cell watched
OFFSET = CELL[1] * (COLUMNS + 1) + CELL[0]  # each line of the text ends in an LF


class ZoomedCanvas(ProgramTest):
    def cell(self, canvas):
        """The cell's rectangle as the canvas reports it, and its corner from the canvas's own."""
        extents = canvas.queryText().getCharacterExtents(OFFSET, pyatspi.DESKTOP_COORDS)
        origin = canvas.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (extents[0] - origin.x, extents[1] - origin.y, extents[2], extents[3])

    def expect(self, canvas, percent):
        """The cell where the canvas paints it at a level: past the margin of 10, each pixel scaled."""
        expected = (10 + 8 * CELL[0] * percent // 100, 10 + 16 * CELL[1] * percent // 100, 8 * percent // 100,
                    16 * percent // 100)
        try:
            wait_for("the cell at %d%%" % percent, lambda: self.cell(canvas) == expected, patience=10)
        except AssertionError:
            self.fail("at %d%% the cell is %r, not %r" % (percent, self.cell(canvas), expected))

    def test_character_rectangles_follow_the_zoom(self):
        canvas = self.new_drawing()
        self.expect(canvas, 100)
        for keys, percent in ((("Control", "plus"), 200), (("Control", "equal"), 300), (("Control", "0"), 100),
                              (("Control", "minus"), 50), (("Control", "minus"), 25), (("Control", "0"), 100)):
            press(*keys)
            self.expect(canvas, percent)
        # The offset at the middle of the cell on the screen is the cell's.
        press("Control", "plus")
        self.expect(canvas, 200)
        text = canvas.queryText()
        x, y, width, height = text.getCharacterExtents(OFFSET, pyatspi.DESKTOP_COORDS)
        self.assertEqual(text.getOffsetAtPoint(x + width // 2, y + height // 2, pyatspi.DESKTOP_COORDS), OFFSET,
                         [describe(n) for n in walk(canvas)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
