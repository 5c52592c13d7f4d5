// The surface's side of the pen cursors: when the cursor must be applied again, and the
// points in the pointer handling where the hover rule and the hand rule run.
#include "surface/YnkImage.h"

void TYnkImage::CursorUpdate() {
  YnkCursorState.isLeave = true;
}

// Run on every hover move, after the handle test. The tool cursors are not built yet; until
// they are, the widget shows the arrow set at creation.
void TYnkImage::CursorHoverApply() {}

// Run after every move, pressed or not (the open and the closed hand of the view move).
void TYnkImage::CursorHandApply() {}
