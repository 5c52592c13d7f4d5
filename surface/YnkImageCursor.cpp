// The surface's side of the tool cursors: which kind and colour the pointer shows while it
// hovers (the hover rule), the open and the closed hand of the view move (the hand rule), and
// the arrow for the controls placed on the surface.
#include <QChildEvent>
#include <QEvent>

#include "settings/Settings.h"
#include "surface/SelectEdit.h"
#include "surface/YnkCursor.h"
#include "surface/YnkImage.h"

void TYnkImage::CursorUpdate() {
  YnkCursorState.isLeave = true;
}

// Run on every hover move, after the handle test.
void TYnkImage::CursorHoverApply() {
  TYnkType k = YnkNone;
  TAlphaColor c = YnkHead.YnkColor;
  if (IsEditHandle(CrYnkEdit)) {
    k = CrYnkEdit;
  } else {
    // The key's kind as it is: the marker and straight-line mapping is the stroke's only.
    k = HeldKeyTool();
    if (k == YnkPointer) {
      k = YnkPointer0;
      c = FSetup->PointerColor;
    }
    if (k == YnkNone) k = YnkHead.YnkType;
  }
  if (k == YnkViewMove) c = 0;
  // Building and setting a cursor on every move would make the platform change the pointer
  // picture each time: only a change applies it.
  if (YnkCursorState.isLeave || k != YnkCursorState.YnkType || c != YnkCursorState.YnkColor) {
    CursorApply(this, k, c);
    YnkCursorState.isLeave = false;
    YnkCursorState.YnkType = k;
    YnkCursorState.YnkColor = c;
  }
}

// Run after every move, pressed or not, and at the press and the release: the hand closes as
// soon as a view drag starts and opens again when it ends.
void TYnkImage::CursorHandApply() {
  if (YnkCursorState.YnkType != YnkViewMove) return;
  const TAlphaColor e = isMouseDown ? 1 : 0;
  if (YnkCursorState.YnkColor != e) {
    CursorApply(this, YnkViewMove, e);
    YnkCursorState.YnkColor = e;
  }
}

bool TYnkImage::event(QEvent* AEvent) {
  // Controls placed on the surface (the toolbar) would inherit the tool cursor: they show the
  // arrow unless they have a cursor of their own. Polished means fully constructed.
  if (AEvent->type() == QEvent::ChildPolished) {
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(AEvent)->child());
        child != nullptr && !child->isWindow() && !child->testAttribute(Qt::WA_SetCursor))
      child->setCursor(Qt::ArrowCursor);
  }
  return QWidget::event(AEvent);
}
