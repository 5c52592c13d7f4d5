// TYnkImage: the drawing surface. A widget that shows a drawing over a background (a ruled
// whiteboard, a picture or a capture of the desktop) and turns pointer input into commands of
// the TYnkManager it is given.
//
// The widget is the Qt face of two parts without a widget: TYnkView (YnkView.h: layers, their
// composition, zoom and offset) and TYnkGesture (YnkGesture.h: what pointer input does). It
// hands them the widget's events and size, runs the gesture's drawing when the event queue
// is empty, shows the pixels and cursors they ask for, and builds the backgrounds and files.
//
// Contract:
// - The surface owns no drawing data. Every stroke lives in the manager set through
//   SetYnkManager (not owned, may be null); the surface renders what the manager holds and
//   records what the user draws. While no manager is set, pointer input does nothing; the view
//   can still be zoomed and recomposed.
// - Image space is the pixel grid of the background, W x H, y down; control space is the
//   widget's device pixels: its logical pixels times PixelRatio, the device pixel ratio of the
//   screen it is on (followed when the window moves to another screen). The view is composed
//   and shown at device pixels, so ink is as sharp at every ratio. ScreenToImage/ImageToScreen
//   convert with the zoom and offset. A width given to YnkHeadSet is in interface units; a
//   press takes it times PixelRatio into the stroke (TYnkGesture).
// - The stroke in progress is drawn when the GUI thread is idle (after every queued move has
//   been taken in), never per move, and only its bounds are recomposed on screen.
// - While a selection exists, hovering finds the handle under the pointer (5-pixel scaling
//   bands just outside the frame, rotation out to 15 pixels, the inside moves; control pixels
//   at every zoom); a drag on a handle previews the transformed selection at half opacity and
//   records one edit (TYnkManager::AddEdit) at the release. A press off the handles drops the
//   selection.
// - Over the surface only the surface chooses the cursor (YnkCursor.h): the hovered handle's
//   arrow, or the tool's cursor (a held tool key first), applied only when kind or colour
//   changed or after CursorUpdate. Child widgets (the toolbar) show the arrow unless they have
//   a cursor of their own.
// - Open raises EYnkError naming the file and the cause (FileErrors.h) when a picture that was
//   asked for cannot be shown (after falling back to the whiteboard); CaptureFile raises it
//   when the file cannot be written and then leaves any existing file of that name untouched.
// - A picture is decoded on a worker thread; meanwhile the window paints and timers run
//   (IsOpening() holds), user input waits, and the cursor shows that the program is busy.
// Everything else runs on the GUI thread.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/DragInput.h"
#include "render/YnkRender.h"
#include "settings/Settings.h"
#include "surface/PictureFile.h"
#include "surface/YnkGesture.h"
#include "surface/YnkView.h"

class QTimer;

class TYnkImage : public QWidget, private TYnkViewClient, private TYnkGestureClient {
  Q_OBJECT

 public:
  using TKeyState = TYnkGesture::TKeyState;

  // Creates the surface as a child of AParent, filling it and following its size.
  explicit TYnkImage(QWidget* AParent);
  ~TYnkImage() override;

  // ---- Model and mode ----
  TYnkManager* YnkManager() const { return FView.YnkManager(); }
  // Stores AManager; redraws (LayersUpdate) only when it is not null and differs from the
  // current one. A drag in progress is dropped when the manager changes.
  void SetYnkManager(TYnkManager* AManager);
  TYnkMode YnkMode() const { return FView.YnkMode(); }
  // The settings the surface reads (whiteboard, eraser size, pointer colour, smoothing, capture
  // monitor), as their owner holds them now: not copied, so ASetup must outlive the surface.
  // Until set, the built-in defaults.
  void SetupSet(const TSetup& ASetup) {
    FSetup = &ASetup;
    FGesture.SetupSet(ASetup);
  }

  // ---- The user's tool ----
  // Sets kind, colour, width and dash; the cap is flat for FlatCapKinds, round otherwise.
  // Does not refresh the cursor: call CursorUpdate.
  void YnkHeadSet(TYnkType AYnkType, TAlphaColor AYnkColor, float AYnkWidth, TStrokeDash AYnkDash) {
    FGesture.YnkHeadSet(AYnkType, AYnkColor, AYnkWidth, AYnkDash);
  }
  TYnkType YnkType() const { return FGesture.YnkHead().YnkType; }
  TAlphaColor YnkColor() const { return FGesture.YnkHead().YnkColor; }
  float YnkWidth() const { return FGesture.YnkHead().YnkWidth; }
  TStrokeDash YnkDash() const { return FGesture.YnkHead().YnkDash; }

  // ---- View ----
  // Device pixels per logical pixel of the widget's screen, as the view was last given it.
  float PixelRatio() const { return FView.PixelRatio(); }
  // Composes at ARatio whatever Qt says of the screen (an overlay the platform shows on a
  // surface of its own, at its output's scale); 0 returns to the screen's ratio.
  void PixelRatioForce(qreal ARatio);
  // Recomposes the whole view from the layers.
  void BitmapUpdate() { FView.BitmapUpdate(); }
  // Fits the background into the widget, centred, and resets the zoom limits (fit .. 32 x
  // fit). Follow it with BitmapUpdate to redraw at once.
  void BitmapCenter() { FView.BitmapCenter(); }
  // One of 40 zoom steps in (ViewZoom0) or out (ViewZoom1) about the widget's centre.
  void ViewZoom0() { FView.ViewZoom0(); }
  void ViewZoom1() { FView.ViewZoom1(); }
  TPointF ScreenToImage(TPointF P) const { return FView.ScreenToImage(P); }
  TPointF ImageToScreen(TPointF P) const { return FView.ImageToScreen(P); }
  TRectF ScreenToImage(const TRectF& R) const { return FView.ScreenToImage(R); }
  TRectF ImageToScreen(const TRectF& R) const { return FView.ImageToScreen(R); }
  float YnkZoomGet() const { return FView.YnkZoom(); }
  float YnkZoomMinGet() const { return FView.YnkZoomMin(); }
  float YnkZoomMaxGet() const { return FView.YnkZoomMax(); }
  TPointF YnkOffsetGet() const { return FView.YnkOffset(); }

  // ---- Backgrounds, history and files ----
  // Builds the background of AYnkMode (ymWbrd, ymPict, ymDesktop); fn is used for ymPict.
  // ymPict with an empty fn gives the whiteboard. A file that is not there, a folder, an empty
  // or unreadable file, a name whose extension is not .png .jpeg .jpg .gif .bmp (any case,
  // last extension), a picture that cannot be decoded or one larger than PictMaxPixels /
  // PictMaxSide: the whiteboard, and then EYnkError naming the file and the cause.
  // Called while a picture is being opened (from the event loop it runs), it raises EYnkError
  // and changes nothing. ymDesktop asks the platform for a capture of the capture monitor
  // (platform/Monitors.h's MonitorCapture), which may come later than Open returns.
  // AOpened runs once the new background is in place: before Open returns (or raises) for
  // ymWbrd and ymPict, when the capture has come for ymDesktop (at once on X11). An Open
  // before a pending capture came replaces it: that capture is dropped, its AOpened never runs.
  void Open(TYnkMode AYnkMode, const QString& fn, const std::function<void()>& AOpened = {});
  // A picture is being decoded; Open waits for it with the event loop running.
  bool IsOpening() const { return FOpening; }
  static bool IsPictureFile(const QString& fn);
  // Records an erase-all (always) and redraws.
  void EraseAll();
  // Undo/Redo when the manager can; otherwise nothing, not even a redraw.
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // Saves background, ink and (while a selection exists) the selection at the background's
  // resolution; the encoder follows the extension (.png .jpg .jpeg .bmp ...). Atomic: on any
  // failure EYnkError names the file and an existing file of that name stays as it was.
  void CaptureFile(const QString& fn) const;

  // ---- Cursors ----
  // The next hover move applies the cursor again (after a tool, colour or pointer-colour
  // change). The mouse leaving the surface does the same.
  void CursorUpdate() { FGesture.CursorUpdate(); }

  // Where the window cannot blend with what lies beneath (no compositing manager), each partly
  // transparent pixel shows as an opaque tint instead: its colour over white, as a marker on
  // paper. The view's bitmaps keep their alpha.
  void OpaqueTintSet(bool AOn);
  bool OpaqueTint() const { return FOpaqueTint; }

  // ---- Inspection (read-only) ----
  const QImage& DisplayedBitmap() const { return FView.DisplayedBitmap(); }
  QImage SrcBitmapGet() const { return FView.SrcBitmap(); }
  const QImage& PenBitmapGet() const { return FView.PenBitmap(); }
  const TYnkCommandList& SelectedListGet() const { return FView.SelectedList(); }
  const TYnkHead& CrYnkHeadGet() const { return FGesture.CrYnkHead(); }
  // The selection handle under the pointer (YnkEditNone when none) and the transform of the
  // selection drag in progress.
  TYnkType CrYnkEditGet() const { return FGesture.CrYnkEdit(); }
  TAr3x3 TransGet() const { return FGesture.Trans(); }
  // The cursor last applied over the surface.
  const TYnkCursorState& CursorStateGet() const { return FGesture.CursorState(); }
  bool IsMouseDown() const { return FGesture.IsMouseDown(); }
  // Input awaits drawing (cleared by the next idle drawing or the release).
  bool IsDrawPending() const { return FGesture.IsDrawPending(); }
  // The view's pixels reach the screen through a surface of the caller's own, by Repainted,
  // not through the widget: while set, the view's repaints schedule no widget paint, and input
  // awaiting drawing calls AWanted instead of arming the widget's frame timer; the caller runs
  // IdleDraw when its frame is due. Empty returns to the widget's own painting and timer.
  void SurfaceOwnerSet(std::function<void()> AWanted) { FSurfaceOwner = std::move(AWanted); }
  // A mouse motion of a drag at ALocal (the widget's logical pixels) that such an owner read
  // itself, handled as mouseMoveEvent handles one Qt sends, without a Qt event.
  void SurfaceMotion(const QPointF& ALocal);

  // Test seam over the global key state; the default reads platform KeyPressed.
  void KeyStateSet(TKeyState AKeyState) { FGesture.KeyStateSet(std::move(AKeyState)); }
  // The kind selected by the keys held now, YnkNone when no tool key is held.
  TYnkType HeldKeyTool() const { return FGesture.HeldKeyTool(); }

 public Q_SLOTS:
  // Draws the stroke, shape or moved selection in progress when input awaits drawing, now.
  void IdleDraw();

 Q_SIGNALS:
  // The surface changed the manager's history (a commit, a deselection at a press, erase all,
  // undo, redo) or a different manager was set: CanUndo/CanRedo may differ.
  void HistoryChanged();
  // Zoom or offset changed.
  void ViewChanged();
  // A button went down on the surface (before the press is handled; also without manager).
  void Pressed();
  // The view's pixels changed inside ADeviceRect (device pixels), as the widget repaints them.
  void Repainted(const QRect& ADeviceRect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* AEvent) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // TYnkViewClient.
  void ViewRepaint(const QRect& ARect) override;
  void ViewMoved() override;
  // TYnkGestureClient.
  void GestureHistoryChanged() override;
  void GestureDrawRequest() override;
  void GestureCursor(TYnkType AKind, TAlphaColor AColor) override;

  // The widget's size in device pixels.
  QSize ViewSize() const;
  // The ratio forced, else the screen's.
  qreal Ratio() const { return FRatioForced > 0 ? FRatioForced : devicePixelRatioF(); }
  // Takes the screen's ratio; when it changed, the view is laid out again at the new size.
  void PixelRatioUpdate();
  // Runs IdleDraw when the event queue has drained (the dispatcher's aboutToBlock and a zero
  // timer armed by moves), at most once a display frame.
  void FrameDraw();
  // The screen's frame period in ms.
  int FramePeriod() const;

  // What a press, a move and a release do, from Qt or from FDrag; samples in device pixels.
  void PointerPress(const TInputSample& ASample, Qt::MouseButton AButton);
  void PointerMove(const TInputSample& ASample);
  void PointerRelease(Qt::MouseButton AButton);
  // Left drags over the surface come from FDrag (platform/DragInput.h) while the window shows.
  void DragWatch();
  bool DragWanted(const TDragInput::TEvent& AEvent) const;
  TInputSample DragSample(const TDragInput::TEvent& AEvent) const;

  // Backgrounds (YnkImageFiles.cpp).
  QImage WbrdBuild() const;
  // Checks and decodes (on a worker) the picture fn; raises EYnkError naming fn and the cause.
  // The picture and a copy of it made on the decoding thread (see BackgroundSet).
  struct TPictLoaded {
    QImage Picture;
    QImage Composition;
  };
  TPictLoaded PictLoad(const QString& fn);
  // Centres the background just set and shows it with the ink.
  void BackgroundShow();

  TYnkView FView;
  TYnkGesture FGesture;
  Qt::MouseButton FDownButton = Qt::NoButton;
  const TSetup* FSetup = &DefSetup;
  QTimer* FIdleTimer = nullptr;
  qreal FRatioForced = 0;
  QElapsedTimer FLastFrame;  // the last frame drawn by FrameDraw
  std::function<void()> FSurfaceOwner;
  // A left drag's events, read a frame at a time on the platform's own connection.
  std::unique_ptr<TDragInput> FDrag;
  bool FOpening = false;
  bool FOpaqueTint = false;
  // Counts the Opens: a capture that comes after a later Open is not shown.
  uint64_t FOpenSeq = 0;
};
