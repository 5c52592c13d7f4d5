// TYnkGesture: what pointer input does on the surface, without a widget. It chooses the kind
// of a press (the user's tool, or one chosen by a key held at that moment), captures points,
// draws the stroke in progress into the view's temporary layer when the owner says the event
// queue is empty, and records the result in the view's manager at the release: strokes,
// shapes, the arc, selections and the edit of a selection through its handles. While no
// button is held it finds the selection handle under the pointer and decides the cursor.
//
// Coordinates given to it are control space. It works against a TYnkView (layers, view and
// manager), which it does not own, and tells its owner through TYnkGestureClient what the
// owner must do: signal a changed history, run IdleDraw once the queue is empty, show a
// cursor. Keys are read through a TKeyState, the platform's global key state by default, and
// at a press that carries its X server time, as of that time.
// Settings read: EraserThickness, PointerColor, IsSmoothing. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Keys.h"
#include "render/YnkRender.h"
#include "settings/Settings.h"
#include "surface/YnkView.h"

// The cursor last applied over the surface (see CursorUpdate).
struct TYnkCursorState {
  bool isLeave = true;  // the cursor must be applied again at the next hover move
  TYnkType YnkType = YnkNone;
  TAlphaColor YnkColor = 0;
};

// A key code (Windows virtual-key numbering, platform/Keys.h) and the tool it selects while held.
struct TKeyTool {
  uint16_t Key;
  TYnkType Kind;
};

// Searched in this order by HeldKeyTool: Space, X, Z, C, V, Shift, A, S, D, F, Q, W, E, R.
inline constexpr std::array<TKeyTool, 14> KeyToolTable{{
    {KeySpace, YnkViewMove},
    {KeyLetter('X'), YnkBArPen},
    {KeyLetter('Z'), YnkSArPen},
    {KeyLetter('C'), YnkRbPen},
    {KeyLetter('V'), YnkBrushPen},
    {KeyShift, YnkLinePen},
    {KeyLetter('A'), YnkPen},
    {KeyLetter('S'), YnkRectPen},
    {KeyLetter('D'), YnkOvalPen},
    {KeyLetter('F'), YnkArc0Pen},
    {KeyLetter('Q'), YnkEraser},
    {KeyLetter('W'), YnkPointer},
    {KeyLetter('E'), YnkSelectLasso},
    {KeyLetter('R'), YnkSelectRect},
}};

// Initial length and growth step of the point list of a freehand stroke.
inline constexpr int32_t PointsChunk = 1000;

// What the gesture tells its owner.
class TYnkGestureClient {
 public:
  // The manager's history changed (a commit, or a deselection at a press).
  virtual void GestureHistoryChanged() = 0;
  // Input awaits drawing: call IdleDraw once the pending events have been handled.
  virtual void GestureDrawRequest() = 0;
  // Show the cursor of AKind in AColor (YnkCursor.h, CursorApply).
  virtual void GestureCursor(TYnkType AKind, TAlphaColor AColor) = 0;

 protected:
  ~TYnkGestureClient() = default;
};

class TYnkGesture {
 public:
  // Reads whether a key is held, by virtual-key code.
  using TKeyState = std::function<bool(uint16_t)>;
  // Reads whether a key was held at an X server time (ms), as KeyPressedAt does.
  using TKeyStateAt = std::function<bool(uint16_t, uint32_t)>;

  TYnkGesture(TYnkView& AView, TYnkGestureClient& AClient);
  TYnkGesture(const TYnkGesture&) = delete;
  TYnkGesture& operator=(const TYnkGesture&) = delete;

  // The settings read (see above), held by their owner: ASetup must outlive the gesture.
  // Until set, the built-in defaults.
  void SetupSet(const TSetup& ASetup) { FSetup = &ASetup; }

  // ---- The user's tool ----
  // Sets kind, colour, width and dash; the cap follows the kind (KindTraits' Cap). Does not
  // refresh the cursor: call CursorUpdate.
  void YnkHeadSet(TYnkType AYnkType, TAlphaColor AYnkColor, float AYnkWidth, TStrokeDash AYnkDash);
  const TYnkHead& YnkHead() const { return FYnkHead; }

  // ---- Keys ----
  // What the keys are read through: AKeyState for now, AKeyStateAt for the moment of a press;
  // without AKeyStateAt, AKeyState answers for that moment too. By default platform/Keys.h's
  // KeyPressed and KeyPressedAt, which then follows the tool keys from the gesture's start.
  void KeyStateSet(TKeyState AKeyState, TKeyStateAt AKeyStateAt = {});
  // The kind selected by the keys held now, or at AServerTime when given; YnkNone when no tool
  // key is held.
  TYnkType HeldKeyTool(std::optional<uint32_t> AServerTime = std::nullopt) const;

  // ---- Pointer input, control space; all do nothing while the view has no manager ----
  // Any button: starts a stroke, shape, selection, handle drag or view move. A press off the
  // selection's handles drops the selection first. AServerTime: the press's X server time,
  // when it came from the server: the tool keys held at that time choose its tool, even when
  // they were let go before the press was handled.
  void ImageMouseDown(float X, float Y, std::optional<uint32_t> AServerTime = std::nullopt);
  // Adds or moves a point while a button is held; otherwise finds the handle under the
  // pointer and applies the cursor, for the tool keys held at AServerTime (the move's X server
  // time, when it came from the server; read from the key events seen, with no round trip).
  void ImageMouseMove(float X, float Y, std::optional<uint32_t> AServerTime = std::nullopt);
  // Commits what the press started. Within IdleDraw it commits once the drawing has finished.
  void ImageMouseUp();
  // One zoom step about P for a non-zero ADelta.
  void ImageMouseWheel(TPointF P, int ADelta);
  // Draws the stroke, shape or moved selection in progress when input awaits drawing.
  void IdleDraw();
  // Drops a drag in progress without recording it (the manager or the background changes).
  void Cancel();

  // ---- Cursors ----
  // The next hover move applies the cursor again (after a tool, colour or pointer-colour
  // change, or when the pointer left the surface).
  void CursorUpdate() { FCursorState.isLeave = true; }
  const TYnkCursorState& CursorState() const { return FCursorState; }

  // ---- State ----
  bool IsMouseDown() const { return isMouseDown; }
  // Input awaits drawing (cleared by the next idle drawing or the release).
  bool IsDrawPending() const { return isTmpDraw; }
  const TYnkHead& CrYnkHead() const { return FCrYnkHead; }
  // The selection handle under the pointer (YnkEditNone when none) and the transform of the
  // selection drag in progress.
  TYnkType CrYnkEdit() const { return FCrYnkEdit; }
  const TAr3x3& Trans() const { return FTrans; }

 private:
  TYnkManager* Manager() const { return FView.YnkManager(); }
  void CrYnkHeadSet(std::optional<uint32_t> AServerTime);
  // The head of a press in interface units: the user's, or a held key's tool.
  TYnkHead PressHead(std::optional<uint32_t> AServerTime) const;
  bool KeyHeld(uint16_t AKey, std::optional<uint32_t> AServerTime) const;

  // Drawing of the stroke in progress (YnkGestureDraw.cpp).
  void TmpDraw();
  // ARecompose: the view's snapshot was taken again since the last drawing. False: the stroke
  // must be drawn whole (a dashed path too long to be cut in our code).
  bool TmpDrawIncremental(bool ARecompose);
  // The dashed path's part of TmpDrawIncremental: only the dashes that changed are drawn.
  bool TmpDrawDashed(bool ARecompose);
  // The selected strokes as one picture (FSelPicture over FSelPictureRect), made once a drag.
  void SelPictureMake();
  // The selection's picture turned by FTrans into ALayer's pixels ARect, where the layer is
  // transparent.
  void PictureTurn(QImage& ALayer, const QRect& ARect) const;
  // Where the selection layer shows the selection (its ink AInk, or the selected strokes' ink
  // rectangles when null, and its frame): FSelShownRect.
  void SelShownMake(QRect AInk = QRect());
  size_t SelectedPointCount() const;
  // Above this many points a scaled or rotated selection is previewed through its picture:
  // drawing the strokes again costs about 5 us a point, a frame's budget at about a thousand.
  static constexpr size_t SelPictureScaleMinPoints = 1000;
  void TmpStrokeDraw(QPainter& ACanvas, const TPolygon& APoints);
  // Marks ARegionPixels of the temporary layer as drawn and shows ARegion.
  void TmpShow(const QRect& ARegionPixels, const TRectF& ARegion, bool ARecompose);

  // Commits (YnkGestureCommit.cpp).
  void ReleaseCommit();
  void RectCommit();
  void OvalCommit();
  void CircleCommit();
  void ArcCommit();
  void ShapeAdd(const TPolygon& APoints);
  void SelectRectCommit();
  void SelectLassoCommit();

  // Selection handles (YnkGestureCommit.cpp).
  TYnkType EditHitTest(float X, float Y) const;
  void EditTransUpdate();

  // Cursors: the hover rule, run on hover moves; the hand rule, run after every move and at
  // the press and the release.
  void CursorHoverApply(std::optional<uint32_t> AServerTime);
  void CursorHandApply();

  TYnkView& FView;
  TYnkGestureClient& FClient;
  TKeyState FKeyState;
  TKeyStateAt FKeyStateAt;
  const TSetup* FSetup = &DefSetup;

  bool isMouseDown = false;
  bool isTmpDraw = false;
  bool isTmpDrawing = false;
  bool isReleasePending = false;  // a release arrived while a drawing ran; it commits after
  TYnkHead FCrYnkHead;
  TYnkHead FYnkHead;
  TYnkType FCrYnkEdit = YnkEditNone;
  TPolygon MPoints;
  int32_t MPointsLength = 0;
  int32_t MCount = 0;
  TAr3x3 FTrans;
  TYnkCursorState FCursorState;

  // The drawing of the stroke in progress: points already in the temporary layer (freehand),
  // the image region the last drawing showed (a shape may shrink), and the view's snapshot it
  // was drawn against.
  int32_t FTmpDrawnCount = 0;
  // The brush preview's width state after the segments drawn so far.
  int32_t FBrushRunning = 1024;
  // The preview's segments (a solid path) or dash pieces by the bounds of their ink, and the
  // dashes cut so far.
  TBoundsIndex FTmpIndex;
  std::vector<size_t> FTmpReaching;  // scratch: what a frame found in it
  TDashTrail FDashTrail;
  // The selection's picture while it is moved by whole pixels (null until the first such
  // frame), the image pixels it covers, and where the selection layer showed it.
  QImage FSelPicture;
  QRect FSelPictureRect;
  TRectF FSelShownRect;
  TRectF FPrevTmpRect;
  uint32_t FSnapshotSerial = 0;
};
