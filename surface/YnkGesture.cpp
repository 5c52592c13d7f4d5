// Pointer input: the tool of a press (the user's, or one chosen by a held key), the dispatch
// of a drag to its tool's handler, the release, the wheel, and the cursor rules while hovering.
#include "surface/YnkGesture.h"

#include "platform/Keys.h"
#include "settings/Settings.h"
#include "surface/SelectEdit.h"

namespace {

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
  keys.set(KeyShift);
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
  if (straight != YnkNone && KeyHeld(KeyShift, AServerTime)) k = straight;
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

void TYnkGesture::ImageMouseDown(const TInputSample& ASample) {
  TYnkManager* manager = Manager();
  if (manager == nullptr) return;
  // A press delivered while a drawing runs (from events it let through) starts nothing: the
  // drawing's handler is in use, and a release it got commits first.
  if (FDrag == TDrag::Drawing || FDrag == TDrag::DrawingPending || FDrag == TDrag::DrawingReleased)
    return;
  // The handle under the press itself: a press without a hover move before it (touch, or a
  // selection, zoom or history that changed since the last move) must not act on a stale one.
  FCrYnkEdit = EditHitTest(ASample.Position.X, ASample.Position.Y);
  CrYnkHeadSet(ASample.Time);
  if (FCrYnkHead.YnkType == YnkPointer) {
    FCrYnkHead.YnkType = YnkPointer0;
    FCrYnkHead.YnkColor = FSetup->PointerColor;
  }
  FHandler = ToolHandlerMake(TToolContext{FView, *FSetup, FKeyState}, FCrYnkHead);
  if (!FHandler->Drags()) return;

  // A press anywhere but on a handle drops the selection, whatever the kind.
  if (!FView.SelectedList().empty() && FCrYnkEdit == YnkEditNone) {
    manager->Add(YnkSelectNone);
    FView.LayersUpdate();
    FClient.GestureHistoryChanged();
  }
  FHandler->Press(ASample);
  FDrag = TDrag::Held;
  CursorHandApply();
}

void TYnkGesture::ImageMouseMove(const TInputSample& ASample) {
  if (Manager() == nullptr) return;
  if (IsMouseDown()) {
    FHandler->Move(ASample);
    FDrag = FDrag == TDrag::Drawing || FDrag == TDrag::DrawingPending ? TDrag::DrawingPending
                                                                      : TDrag::Pending;
    FClient.GestureDrawRequest();
  } else {
    FCrYnkEdit = EditHitTest(ASample.Position.X, ASample.Position.Y);
    CursorHoverApply(ASample.Time);
  }
  CursorHandApply();
}

void TYnkGesture::ImageMouseUp() {
  if (Manager() == nullptr || !IsMouseDown()) return;
  // A release delivered while a drawing runs commits once that drawing has finished, so it
  // never waits inside it.
  const bool drawing = FDrag == TDrag::Drawing || FDrag == TDrag::DrawingPending;
  FDrag = drawing ? TDrag::DrawingReleased : TDrag::None;
  FView.DragEnd();
  CursorHandApply();
  if (!drawing) ReleaseCommit();
}

void TYnkGesture::ImageMouseWheel(TPointF P, int ADelta) {
  if (Manager() == nullptr) return;
  FView.ViewZoomStep(P, ADelta);
}

void TYnkGesture::IdleDraw() {
  if (Manager() == nullptr || FDrag != TDrag::Pending) return;
  FDrag = TDrag::Drawing;
  TmpDraw();
  switch (FDrag) {
    case TDrag::DrawingReleased:
      FDrag = TDrag::None;
      ReleaseCommit();
      break;
    case TDrag::DrawingPending:
      // Input that arrived during the drawing is drawn at the next frame.
      FDrag = TDrag::Pending;
      FClient.GestureDrawRequest();
      break;
    case TDrag::Drawing:
      FDrag = TDrag::Held;
      break;
    default:  // cancelled meanwhile
      break;
  }
}

void TYnkGesture::TmpDraw() {
  if (FHandler) FHandler->TmpDraw();
}

void TYnkGesture::ReleaseCommit() {
  TYnkManager* manager = Manager();
  if (manager == nullptr || !FHandler) return;
  const bool recorded = FHandler->Commit(*manager);
  FView.LayersUpdate();
  if (recorded) FClient.GestureHistoryChanged();
  HandlerDrop();
}

void TYnkGesture::HandlerDrop() {
  if (!FHandler) return;
  FCrYnkHead = FHandler->Head();
  FHandler.reset();
}

void TYnkGesture::Cancel() {
  // A drawing that runs keeps its handler until it has finished.
  const bool drawing =
      FDrag == TDrag::Drawing || FDrag == TDrag::DrawingPending || FDrag == TDrag::DrawingReleased;
  FDrag = TDrag::None;
  FView.DragEnd();
  if (!drawing) HandlerDrop();
}

TAr3x3 TYnkGesture::Trans() const {
  const auto* edit = dynamic_cast<const TSelectEditHandler*>(FHandler.get());
  return edit != nullptr ? edit->Trans() : Ar3x3Identity;
}

TYnkType TYnkGesture::EditHitTest(float X, float Y) const {
  if (FView.SelectedList().empty() || Manager() == nullptr) return YnkEditNone;
  // The handles are sized in interface units: test against the frame as it is shown.
  const TRectF shown = FView.ImageToScreen(Manager()->SelectedRect());
  const float k = FView.PixelRatio();
  return EditHandleAt(TRectF{shown.Left / k, shown.Top / k, shown.Right / k, shown.Bottom / k},
                      X / k, Y / k);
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
  const TAlphaColor e = IsMouseDown() ? 1 : 0;
  if (FCursorState.YnkColor != e) {
    FClient.GestureCursor(YnkViewMove, e);
    FCursorState.YnkColor = e;
  }
}
