// Pointer input: the tool of a press (the user's, or one chosen by a held key), point capture
// and the arc workflow, the release, the wheel, and the cursor rules while hovering.
#include "surface/YnkGesture.h"

#include "platform/Keys.h"
#include "settings/Settings.h"

namespace {

constexpr uint16_t kKeyShift = 16;
constexpr uint16_t kKeyF = 'F';
// The rainbow colour is no colour to draw with: a key's tool draws red instead.
constexpr TAlphaColor kRainbowReplacement = 0xFFFF0000;

}  // namespace

TYnkGesture::TYnkGesture(TYnkView& AView, TYnkGestureClient& AClient)
    : FView(AView),
      FClient(AClient),
      FKeyState([](uint16_t AKey) { return KeyPressed(AKey); }),
      FKeyStateAt([](uint16_t AKey, uint32_t ATime) { return KeyPressedAt(AKey, ATime); }) {
  YnkHeadSet(YnkPen, 0xFFFF0000, 5.0f, TStrokeDash::Solid);
  // The tool keys' transitions are kept from now on, so the first press already finds them.
  TVirtualKeys keys;
  for (const TKeyTool& entry : KeyToolTable) keys.set(entry.Key);
  keys.set(kKeyShift);
  KeysFollow(keys);
}

void TYnkGesture::KeyStateSet(TKeyState AKeyState, TKeyStateAt AKeyStateAt) {
  FKeyState = std::move(AKeyState);
  FKeyStateAt = std::move(AKeyStateAt);
}

bool TYnkGesture::KeyHeld(uint16_t AKey, std::optional<uint32_t> AServerTime) const {
  if (AServerTime.has_value() && FKeyStateAt) return FKeyStateAt(AKey, *AServerTime);
  return FKeyState(AKey);
}

void TYnkGesture::YnkHeadSet(TYnkType AYnkType, TAlphaColor AYnkColor, float AYnkWidth,
                             TStrokeDash AYnkDash) {
  FYnkHead.YnkType = AYnkType;
  FYnkHead.YnkColor = AYnkColor;
  FYnkHead.YnkWidth = AYnkWidth;
  FYnkHead.YnkDash = AYnkDash;
  FYnkHead.YnkCap = KindTraits(AYnkType).Cap;
}

TYnkType TYnkGesture::HeldKeyTool(std::optional<uint32_t> AServerTime) const {
  TYnkType k = YnkNone;
  for (const TKeyTool& entry : KeyToolTable) {
    if (KeyHeld(entry.Key, AServerTime)) {
      k = entry.Kind;
      break;
    }
  }
  // X or Z with Shift: the straight arrows (Shift alone gives the straight line, as X and Z
  // come first in the table).
  const TYnkType straight = KindTraits(k).Straight;
  if (straight != YnkNone && KeyHeld(kKeyShift, AServerTime)) k = straight;
  return k;
}

void TYnkGesture::CrYnkHeadSet(std::optional<uint32_t> AServerTime) {
  if (KindTraits(FCrYnkEdit).IsEditHandle()) {
    FCrYnkHead.YnkType = FCrYnkEdit;
    return;
  }
  FCrYnkHead = PressHead(AServerTime);
  // The one place where a width in interface units becomes image pixels: the screen's ratio
  // now. The record keeps the result, so a drawing shows as drawn on any screen later.
  const float ratio = FView.PixelRatio();
  FCrYnkHead.YnkWidth *= ratio;
  FCrYnkHead.YnkScale = ratio;
}

TYnkHead TYnkGesture::PressHead(std::optional<uint32_t> AServerTime) const {
  TYnkHead head = FYnkHead;
  TYnkType k = HeldKeyTool(AServerTime);
  // Three keys give their tool whatever the user's is.
  if (k == YnkViewMove) {
    head.YnkType = YnkViewMove;
    return head;
  }
  if (k == YnkEraser) {
    head.YnkType = YnkEraser;
    head.YnkWidth = FSetup->EraserThickness;
    return head;
  }
  if (k == YnkPointer) {
    head.YnkType = YnkPointer;
    head.YnkColor = FSetup->PointerColor;
    return head;
  }
  if (k == YnkNone) return head;
  const TYnkKindTraits& user = KindTraits(FYnkHead.YnkType);
  // Shift turns an arrow pen into the straight arrow with the same heads.
  if (k == YnkLinePen && user.Straight != YnkNone) k = user.Straight;
  if (user.IsMarker()) k = MarkerOf(k);
  if (user.KeyMayReplace) {
    head.YnkType = k;
    if (user.Rainbow) head.YnkColor = kRainbowReplacement;
  }
  return head;
}

void TYnkGesture::ImageMouseDown(float X, float Y, std::optional<uint32_t> AServerTime) {
  TYnkManager* manager = Manager();
  if (manager == nullptr) return;
  // The handle under the press itself: a press without a hover move before it (touch, or a
  // selection, zoom or history that changed since the last move) must not act on a stale one.
  FCrYnkEdit = EditHitTest(X, Y);
  CrYnkHeadSet(AServerTime);
  if (FCrYnkHead.YnkType == YnkPointer) {
    FCrYnkHead.YnkType = YnkPointer0;
    FCrYnkHead.YnkColor = FSetup->PointerColor;
  }
  const TYnkKindTraits& kind = KindTraits(FCrYnkHead.YnkType);
  if (kind.Input == TYnkInput::Pointer) return;

  MPoints.clear();
  if (kind.Input == TYnkInput::ViewMove) {
    const TPointF offset = FView.YnkOffset();
    MPoints.push_back(TPointF{offset.X - X, offset.Y - Y});
    MCount = 1;
    MPointsLength = 1;
  } else if (kind.IsFreehand()) {
    MPointsLength = PointsChunk;
    MPoints.reserve(static_cast<size_t>(MPointsLength));
    MPoints.push_back(FView.ScreenToImage(TPointF{X, Y}));
    MCount = 1;
  } else {
    const TPointF p = FView.ScreenToImage(TPointF{X, Y});
    MPoints = {p, p};
    MCount = 2;
    MPointsLength = 2;
  }
  if (kind.IsEditHandle()) FTrans = Ar3x3Identity;

  // A press anywhere but on a handle drops the selection, whatever the kind.
  if (!FView.SelectedList().empty() && FCrYnkEdit == YnkEditNone) {
    manager->Add(YnkSelectNone);
    FView.LayersUpdate();
    FClient.GestureHistoryChanged();
  }
  // The badge number the stroke will get, for its preview.
  if (kind.Numbered) FCrYnkHead.YnkOrder = manager->NextOrderNumber();

  // The drag is shown over what the view shows now; panning redraws the whole view instead.
  if (kind.Input != TYnkInput::ViewMove) {
    FView.DragBegin();
    FSnapshotSerial = FView.SnapshotSerial();
  }
  FPrevTmpRect = TRectF{};
  FTmpDrawnCount = 0;
  FSelPicture = QImage();
  isMouseDown = true;
  CursorHandApply();
}

void TYnkGesture::ImageMouseMove(float X, float Y, std::optional<uint32_t> AServerTime) {
  if (Manager() == nullptr) return;
  if (isMouseDown) {
    const TYnkKindTraits& kind = KindTraits(FCrYnkHead.YnkType);
    if (kind.Input == TYnkInput::ViewMove) {
      FView.OffsetSet(TPointF{MPoints[0].X + X, MPoints[0].Y + Y});
    } else if (kind.IsFreehand()) {
      if (MCount == MPointsLength) {
        MPointsLength += PointsChunk;
        MPoints.reserve(static_cast<size_t>(MPointsLength));
      }
      MPoints.push_back(FView.ScreenToImage(TPointF{X, Y}));
      ++MCount;
    } else {
      MPoints[static_cast<size_t>(MCount - 1)] = FView.ScreenToImage(TPointF{X, Y});
      if (KindTraits(FCrYnkEdit).IsEditHandle()) {
        EditTransUpdate();
      } else if (kind.OpensInto != YnkNone && !FKeyState(kKeyF)) {
        // F let go while dragging: the radius point stays as the arc's start and a third
        // point follows the pointer.
        MPoints.resize(3);
        MCount = 3;
        MPointsLength = 3;
        MPoints[2] = FView.ScreenToImage(TPointF{X, Y});
        FCrYnkHead.YnkType = kind.OpensInto;
      }
    }
    isTmpDraw = true;
    FClient.GestureDrawRequest();
  } else {
    FCrYnkEdit = EditHitTest(X, Y);
    CursorHoverApply(AServerTime);
  }
  CursorHandApply();
}

void TYnkGesture::ImageMouseUp() {
  if (Manager() == nullptr || !isMouseDown) return;
  isMouseDown = false;
  FSelPicture = QImage();
  isTmpDraw = false;
  FView.DragEnd();
  CursorHandApply();
  // A release delivered while a drawing runs commits once that drawing has finished, so it
  // never waits inside it.
  if (isTmpDrawing) {
    isReleasePending = true;
    return;
  }
  ReleaseCommit();
}

void TYnkGesture::ImageMouseWheel(TPointF P, int ADelta) {
  if (Manager() == nullptr) return;
  FView.ViewZoomStep(P, ADelta);
}

void TYnkGesture::IdleDraw() {
  if (Manager() == nullptr || !isTmpDraw || isTmpDrawing) return;
  isTmpDrawing = true;
  TmpDraw();
  isTmpDraw = false;
  isTmpDrawing = false;
  if (isReleasePending) {
    isReleasePending = false;
    ReleaseCommit();
  }
}

void TYnkGesture::Cancel() {
  FSelPicture = QImage();
  isMouseDown = false;
  isTmpDraw = false;
  isReleasePending = false;
  FView.DragEnd();
}

// Run on every hover move, after the handle test.
void TYnkGesture::CursorHoverApply(std::optional<uint32_t> AServerTime) {
  TYnkType k = YnkNone;
  TAlphaColor c = FYnkHead.YnkColor;
  if (KindTraits(FCrYnkEdit).IsEditHandle()) {
    k = FCrYnkEdit;
  } else {
    // The key's kind as it is: the marker and straight-line mapping is the stroke's only.
    k = HeldKeyTool(AServerTime);
    if (k == YnkPointer) {
      k = YnkPointer0;
      c = FSetup->PointerColor;
    }
    if (k == YnkNone) k = FYnkHead.YnkType;
  }
  if (k == YnkViewMove) c = 0;
  // Building and setting a cursor on every move would make the platform change the pointer
  // picture each time: only a change applies it.
  if (FCursorState.isLeave || k != FCursorState.YnkType || c != FCursorState.YnkColor) {
    FClient.GestureCursor(k, c);
    FCursorState.isLeave = false;
    FCursorState.YnkType = k;
    FCursorState.YnkColor = c;
  }
}

// Run after every move, pressed or not, and at the press and the release: the hand closes as
// soon as a view drag starts and opens again when it ends.
void TYnkGesture::CursorHandApply() {
  if (FCursorState.YnkType != YnkViewMove) return;
  const TAlphaColor e = isMouseDown ? 1 : 0;
  if (FCursorState.YnkColor != e) {
    FClient.GestureCursor(YnkViewMove, e);
    FCursorState.YnkColor = e;
  }
}
