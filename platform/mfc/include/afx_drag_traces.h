// What the framework drew to show a drag, kept per thread for tests: drag frames are drawn on
// an overlay or inverted into a DC, where a headless test finds nothing to read back.
#pragma once

#include <optional>
#include <vector>

#include "afx_geometry.h"

namespace px::mfc {

// A frame: the rectangle and the thickness of its border; a removal has a zero size.
struct DragFeedbackFrame {
    CRect rect;
    CSize size;

    bool operator==(const DragFeedbackFrame&) const = default;
};
// What the overlay of this thread's current or last dock drag showed (screen coordinates), in
// order.
const std::vector<DragFeedbackFrame>& DragFeedbackTrace();

// One CDC::DrawDragRect call: the frame it drew and the frame it erased, as given (logical
// coordinates of that DC); either may be absent.
struct DragRectCall {
    std::optional<DragFeedbackFrame> drawn;
    std::optional<DragFeedbackFrame> erased;

    bool operator==(const DragRectCall&) const = default;
};
// The DrawDragRect calls of this thread's current or last drag, in order: a call that draws a
// frame without erasing one starts a drag (a sizing tracker's first frame).
const std::vector<DragRectCall>& DragRectTrace();

}  // namespace px::mfc
