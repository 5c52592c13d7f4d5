// TYnkGesture: what pointer input does on the surface, without a widget. It chooses the kind
// of a press (the user's tool, or one chosen by a key held at that moment), creates the
// handler of that kind's family (ToolHandlers.h), which owns the drag, and dispatches the
// moves, the drawing when the owner says the event queue is empty, and the release to it; at
// the release what the handler made is recorded in the view's manager. While no button is
// held it finds the selection handle under the pointer and decides the cursor.
//
// Input comes as one TInputSample per sample, control space. It works against a TYnkView
// (layers, view and manager), which it does not own, and tells its owner through
// TYnkGestureClient what the owner must do: signal a changed history, run IdleDraw once the
// queue is empty, show a cursor. Keys are read through a TKeyState, the platform's global key
// state by default, and at a press that carries its X server time, as of that time.
// Settings read: EraserThickness, PointerColor, IsSmoothing. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Keys.h"
#include "render/YnkRender.h"
#include "settings/Settings.h"
#include "surface/InputSample.h"
#include "surface/ToolHandlers.h"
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

  // ---- Pointer input; all do nothing while the view has no manager ----
  // Any button: starts a stroke, shape, selection, handle drag or view move. A press off the
  // selection's handles drops the selection first. The sample's time: the press's X server
  // time, when it came from the server: the tool keys held at that time choose its tool, even
  // when they were let go before the press was handled.
  void ImageMouseDown(const TInputSample& ASample);
  // Hands the sample to the drag while a button is held; otherwise finds the handle under the
  // pointer and applies the cursor, for the tool keys held at the sample's time (read from the
  // key events seen, with no round trip).
  void ImageMouseMove(const TInputSample& ASample);
  // The same for a mouse at (X, Y).
  void ImageMouseDown(float X, float Y, std::optional<uint32_t> AServerTime = std::nullopt) {
    ImageMouseDown(TInputSample::At(X, Y, AServerTime));
  }
  void ImageMouseMove(float X, float Y, std::optional<uint32_t> AServerTime = std::nullopt) {
    ImageMouseMove(TInputSample::At(X, Y, AServerTime));
  }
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
  bool IsMouseDown() const {
    return FDrag == TDrag::Held || FDrag == TDrag::Pending || FDrag == TDrag::Drawing ||
           FDrag == TDrag::DrawingPending;
  }
  // Input awaits drawing (cleared by the next idle drawing or the release).
  bool IsDrawPending() const { return FDrag == TDrag::Pending || FDrag == TDrag::DrawingPending; }
  // The head of the drag in progress, or of the last press.
  const TYnkHead& CrYnkHead() const { return FHandler ? FHandler->Head() : FCrYnkHead; }
  // The selection handle under the pointer (YnkEditNone when none) and the transform of the
  // selection drag in progress (the identity when there is none).
  TYnkType CrYnkEdit() const { return FCrYnkEdit; }
  TAr3x3 Trans() const;

 private:
  // Where the drag is: no button held (or a release that was committed); held, with the
  // drawing up to date or with input that awaits drawing; a drawing running, with input that
  // arrived meanwhile, or with the release, which commits once the drawing has finished.
  enum class TDrag : uint8_t { None, Held, Pending, Drawing, DrawingPending, DrawingReleased };

  TYnkManager* Manager() const { return FView.YnkManager(); }
  void CrYnkHeadSet(std::optional<uint32_t> AServerTime);
  // The head of a press in interface units: the user's, or a held key's tool.
  TYnkHead PressHead(std::optional<uint32_t> AServerTime) const;
  bool KeyHeld(uint16_t AKey, std::optional<uint32_t> AServerTime) const;
  // The handler's drawing of the drag in progress.
  void TmpDraw();
  // Records what the handler made, brings the layers up to date and drops the handler.
  void ReleaseCommit();
  // Keeps the handler's head as the last press's and drops the handler.
  void HandlerDrop();

  // The selection handle under (X, Y), control space.
  TYnkType EditHitTest(float X, float Y) const;

  // Cursors: the hover rule, run on hover moves; the hand rule, run after every move and at
  // the press and the release.
  void CursorHoverApply(std::optional<uint32_t> AServerTime);
  void CursorHandApply();

  TYnkView& FView;
  TYnkGestureClient& FClient;
  TKeyState FKeyState;
  TKeyStateAt FKeyStateAt;
  const TSetup* FSetup = &DefSetup;

  TDrag FDrag = TDrag::None;
  std::unique_ptr<TToolHandler> FHandler;
  TYnkHead FCrYnkHead;
  TYnkHead FYnkHead;
  TYnkType FCrYnkEdit = YnkEditNone;
  TYnkCursorState FCursorState;
};
