// TYnkImage: the drawing surface. A widget that shows a drawing over a background (a ruled
// whiteboard, a picture or a capture of the desktop) and turns pointer input into commands of
// the TYnkManager it is given.
//
// Contract:
// - The surface owns no drawing data. Every stroke lives in the manager set through
//   SetYnkManager (not owned, may be null); the surface renders what the manager holds and
//   records what the user draws. While no manager is set, pointer input does nothing; the view
//   can still be zoomed and recomposed.
// - Image space is the pixel grid of the background (SrcBitmap), W x H, y down; control space
//   is the widget's logical pixels. ScreenToImage/ImageToScreen convert with YnkZoom and
//   YnkOffset.
// - Layers: SrcBitmap (background), PenBitmap (unselected ink), SelBitmap (selected ink and
//   frame), TmpBitmap (the stroke in progress), Bitmap0 (image-space composition) are W x H;
//   Bitmap1 (the view), OrgBitmap (snapshot at the press) and the displayed bitmap have the
//   widget's size. All are QImage::Format_ARGB32_Premultiplied.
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
// - Open raises EYnkError naming the file when a picture cannot be decoded or is too large
//   (after falling back to the whiteboard); CaptureFile raises EYnkError naming the file when
//   it cannot be written and then leaves any existing file of that name untouched.
// Everything runs on the GUI thread.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "model/YnkModel.h"
#include "settings/Settings.h"

class QTimer;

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
    {32, YnkViewMove},
    {'X', YnkBArPen},
    {'Z', YnkSArPen},
    {'C', YnkRbPen},
    {'V', YnkBrushPen},
    {16, YnkLinePen},
    {'A', YnkPen},
    {'S', YnkRectPen},
    {'D', YnkOvalPen},
    {'F', YnkArc0Pen},
    {'Q', YnkEraser},
    {'W', YnkPointer},
    {'E', YnkSelectLasso},
    {'R', YnkSelectRect},
}};

// Initial length and growth step of the point list of a freehand stroke.
inline constexpr int32_t PointsChunk = 1000;

// Largest picture Open accepts, in pixels and per side: five image-sized layers of 4 bytes a
// pixel stay near 320 MB, and coordinates stay far inside the raster engine's range.
inline constexpr qint64 PictMaxPixels = 4096LL * 4096LL;
inline constexpr int PictMaxSide = 16384;

class TYnkImage : public QWidget {
  Q_OBJECT

 public:
  // Reads whether a key is held, by virtual-key code.
  using TKeyState = std::function<bool(uint16_t)>;

  // Creates the surface as a child of AParent, filling it and following its size.
  explicit TYnkImage(QWidget* AParent);
  ~TYnkImage() override;

  // ---- Model and mode ----
  TYnkManager* YnkManager() const { return FYnkManager; }
  // Stores AManager; redraws (LayersUpdate) only when it is not null and differs from the
  // current one. A drag in progress is dropped when the manager changes.
  void SetYnkManager(TYnkManager* AManager);
  TYnkMode YnkMode() const { return FYnkMode; }
  // The settings the surface reads (whiteboard, eraser size, pointer colour, smoothing, capture
  // monitor), as their owner holds them now: not copied, so ASetup must outlive the surface.
  // Until set, the built-in defaults.
  void SetupSet(const TSetup& ASetup) { FSetup = &ASetup; }

  // ---- The user's tool ----
  // Sets kind, colour, width and dash; the cap is flat for FlatCapKinds, round otherwise.
  // Does not refresh the cursor: call CursorUpdate.
  void YnkHeadSet(TYnkType AYnkType, TAlphaColor AYnkColor, float AYnkWidth, TStrokeDash AYnkDash);
  TYnkType YnkType() const { return YnkHead.YnkType; }
  TAlphaColor YnkColor() const { return YnkHead.YnkColor; }
  float YnkWidth() const { return YnkHead.YnkWidth; }
  TStrokeDash YnkDash() const { return YnkHead.YnkDash; }

  // ---- View ----
  // Recomposes the whole view from the layers.
  void BitmapUpdate();
  // Fits the background into the widget, centred, and resets the zoom limits (fit .. 32 x
  // fit). Follow it with BitmapUpdate to redraw at once.
  void BitmapCenter();
  // One of 40 zoom steps in (ViewZoom0) or out (ViewZoom1) about the widget's centre.
  void ViewZoom0();
  void ViewZoom1();
  TPointF ScreenToImage(TPointF P) const;
  TPointF ImageToScreen(TPointF P) const;
  TRectF ScreenToImage(const TRectF& R) const;
  TRectF ImageToScreen(const TRectF& R) const;
  float YnkZoomGet() const { return YnkZoom; }
  float YnkZoomMinGet() const { return YnkZoomMin; }
  float YnkZoomMaxGet() const { return YnkZoomMax; }
  TPointF YnkOffsetGet() const { return YnkOffset; }

  // ---- Backgrounds, history and files ----
  // Builds the background of AYnkMode (ymWbrd, ymPict, ymDesktop); fn is used for ymPict.
  // A picture that does not exist or whose extension is not .png .jpeg .jpg .gif .bmp (any
  // case, last extension) gives the whiteboard. A picture that cannot be decoded or is larger
  // than PictMaxPixels / PictMaxSide gives the whiteboard and then raises EYnkError.
  void Open(TYnkMode AYnkMode, const QString& fn);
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
  void CursorUpdate();

  // ---- Inspection (read-only) ----
  const QImage& DisplayedBitmap() const { return FDisplay; }
  const QImage& SrcBitmapGet() const { return SrcBitmap; }
  const QImage& PenBitmapGet() const { return PenBitmap; }
  const TYnkCommandList& SelectedListGet() const { return SelectedList; }
  const TYnkHead& CrYnkHeadGet() const { return CrYnkHead; }
  // The selection handle under the pointer (YnkEditNone when none) and the transform of the
  // selection drag in progress.
  TYnkType CrYnkEditGet() const { return CrYnkEdit; }
  const TAr3x3& TransGet() const { return Trans; }
  // The cursor last applied over the surface.
  const TYnkCursorState& CursorStateGet() const { return YnkCursorState; }
  bool IsMouseDown() const { return isMouseDown; }
  // Input awaits drawing (cleared by the next idle drawing or the release).
  bool IsDrawPending() const { return isTmpDraw; }

  // Test seam over the global key state; the default reads platform KeyPressed.
  void KeyStateSet(TKeyState AKeyState);
  // The kind selected by the keys held now, YnkNone when no tool key is held.
  TYnkType HeldKeyTool() const;

  // Shape geometry, image space: 65 points of the circle about MPoints[0] through MPoints[1];
  // the arc about APoints[0] from APoints[1] clockwise (on screen) to APoints[2].
  static TPolygon CirclePoints(const TPolygon& APoints);
  static TPolygon ArcPoints(const TPolygon& APoints);
  static TPolygon RectPoints(TPointF P0, TPointF P1);
  static TPolygon OvalPoints(TPointF P0, TPointF P1);

 public Q_SLOTS:
  // Draws the stroke, shape or moved selection in progress when input awaits drawing.
  // Connected to the dispatcher's aboutToBlock and to a zero timer armed by moves.
  void IdleDraw();

 Q_SIGNALS:
  // The surface changed the manager's history (a commit, a deselection at a press, erase all,
  // undo, redo) or a different manager was set: CanUndo/CanRedo may differ.
  void HistoryChanged();
  // Zoom or offset changed.
  void ViewChanged();
  // A button went down on the surface (before the press is handled; also without manager).
  void Pressed();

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
  // Layers and view (YnkImageLayers.cpp).
  void LayersResize(int W, int H);
  void LayersUpdate();
  // Recomposes the view in ARect (image space) over the snapshot, with TmpBitmap's ATmpRect at
  // AOpacity. AAccumulate: keep what earlier calls showed (a freehand stroke, which only
  // grows); otherwise earlier regions go back to the snapshot (a shape, which may shrink).
  void BitmapUpdatePart(const TRectF& ATmpRect, const TRectF& ARect, float AOpacity,
                        bool AAccumulate = false);
  void BitmapCompose();
  void ViewZoomStep(TPointF P, int ADelta);
  void OffsetClamp();
  bool IsDesktopAtScale1() const;
  QSize ViewSize() const;
  // Copies ASource's pixels in ARect (clipped) into ADest; when the sizes differ ADest becomes
  // a full copy of ASource.
  static void PixelsCopy(const QImage& ASource, QImage& ADest, const QRect& ARect);
  static void PixelsCopy(const QImage& ASource, QImage& ADest);

  // Pointer input (YnkImageInput.cpp).
  void CrYnkHeadSet();
  void TmpStrokeDraw(QPainter& ACanvas, const TPolygon& APoints);
  void TmpDrawIncremental();
  void ImageMouseDown(float X, float Y);
  void ImageMouseMove(float X, float Y);
  void ImageMouseUp();
  void ReleaseCommit();
  void TmpDraw();
  void RectCommit();
  void OvalCommit();
  void CircleCommit();
  void ArcCommit();
  void ShapeAdd(const TPolygon& APoints);

  // Selection editing (YnkImageEdit.cpp).
  TYnkType EditHitTest(float X, float Y) const;
  void EditTransUpdate();
  void SelectRectCommit();
  void SelectLassoCommit();

  // Cursors (YnkImageCursor.cpp): the hover rule, run on hover moves; the hand rule, run after
  // every move and at the press and the release.
  void CursorHoverApply();
  void CursorHandApply();

  // Backgrounds (YnkImageFiles.cpp).
  void WbrdBuild();
  bool PictLoad(const QString& fn);
  void DesktopCapture();

  // View.
  float YnkZoom = 1.0f;
  float YnkZoomMin = 1.0f;
  float YnkZoomMax = 32.0f;
  TPointF YnkOffset;

  // Input state.
  bool isMouseDown = false;
  bool isTmpDraw = false;
  bool isTmpDrawing = false;
  bool isReleasePending = false;  // a release arrived while a drawing ran; it commits after
  bool isTmpRecompose = false;    // the view changed in a drag: show the whole stroke again
  int32_t FTmpDrawnCount = 0;     // points of the freehand stroke already in TmpBitmap
  Qt::MouseButton FDownButton = Qt::NoButton;
  TYnkHead CrYnkHead;
  TYnkHead YnkHead;
  TYnkType CrYnkEdit = YnkEditNone;
  TPolygon MPoints;
  int32_t MPointsLength = 0;
  int32_t MCount = 0;
  TYnkCommandList SelectedList;
  TAr3x3 Trans;
  TYnkManager* FYnkManager = nullptr;
  const TSetup* FSetup = &DefSetup;
  TYnkCursorState YnkCursorState;
  TKeyState FKeyState;
  QTimer* FIdleTimer = nullptr;

  // Layers.
  QImage OrgBitmap;
  QImage SrcBitmap;
  QImage PenBitmap;
  QImage TmpBitmap;
  QImage SelBitmap;
  QImage Bitmap0;
  QImage Bitmap1;
  QImage FDisplay;
  // Region of Bitmap1 (control space) that differs from OrgBitmap during a drag, and the
  // region of TmpBitmap (image space) that holds ink of the previous drawing.
  QRect FPartDirty;
  QRect FTmpDirty;
  // Image region the previous drawing of a shape showed (a shape may shrink).
  TRectF FPrevTmpRect;

  TYnkMode FYnkMode = ymNone;
};
