// TYnkView: the surface's layers and their composition into what the control shows, and the
// view's scale and offset. No widget: the owner gives it the control's size and shows the
// pixels it reports as changed.
//
// Contract:
// - Image space is the pixel grid of the background (SrcBitmap), W x H, y down; control space
//   is the control's device pixels (its logical pixels times PixelRatio). ScreenToImage and
//   ImageToScreen convert with YnkZoom and YnkOffset. Sizes of the interface (a width chosen,
//   the selection's outline, its handles) are in interface units, PixelRatio device pixels each.
// - Layers: SrcBitmap (background), PenBitmap (unselected ink), SelBitmap (selected ink and
//   frame), TmpBitmap (the stroke in progress) and Bitmap0 (the image-space composition, held
//   only while the view is scaled) are W x H; Bitmap1 (the view, which is what the control
//   shows) and OrgBitmap (the view at a press, taken only when a drag must restore it) have the
//   control's size, except that the desktop at scale 1 shows the image's size. All are
//   QImage::Format_ARGB32_Premultiplied.
// - LayersUpdate is the one place that turns the manager's history into layers; every change
//   of the displayed image is reported through TYnkViewClient::ViewRepaint, in control pixels.
// - The manager is not owned and may be null; the layers then keep what they hold.
// Everything runs on the GUI thread.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

#include "render/PackedImage.h"
#include "render/YnkRender.h"

// What the view tells its owner.
class TYnkViewClient {
 public:
  // The pixels of ARect (control space) of the displayed image changed.
  virtual void ViewRepaint(const QRect& ARect) = 0;
  // Zoom or offset changed.
  virtual void ViewMoved() = 0;

 protected:
  ~TYnkViewClient() = default;
};

class TYnkView {
 public:
  // A view of a control of size AViewSize, showing nothing (transparent) until a background
  // is set and composed.
  TYnkView(TYnkViewClient& AClient, QSize AViewSize);
  TYnkView(const TYnkView&) = delete;
  TYnkView& operator=(const TYnkView&) = delete;

  // ---- The drawing ----
  TYnkManager* YnkManager() const { return FYnkManager; }
  // Stores the manager; nothing is redrawn (LayersUpdate does that).
  void YnkManagerSet(TYnkManager* AManager);
  // Renders the manager's history: the unselected ink into PenBitmap, the selected copies into
  // SelectedList and SelBitmap with the selection frame; then recomposes and shows what changed
  // (the ink that came or went; the whole view while a selection is or was shown).
  void LayersUpdate();
  // The selected copies as of the last LayersUpdate, newest first.
  const TYnkCommandList& SelectedList() const { return FSelectedList; }

  // ---- Background and control ----
  TYnkMode YnkMode() const { return FYnkMode; }
  // Takes ASrc as the background of AMode (converted to the layers' format) and sizes the
  // image-space layers to it, cleared. AComposition, when of ASrc's size and the layers'
  // format, becomes the composition buffer: memory another thread has already written, which a
  // large picture then does not have to fault in on the GUI thread.
  void BackgroundSet(TYnkMode AMode, const QImage& ASrc, QImage AComposition = QImage());
  QSize ViewSize() const { return FViewSize; }
  // The control's new size (negative sides count as 0), before it has been laid out: nothing
  // is redrawn.
  void ViewSizeSet(QSize ASize);
  // The control was resized (negative sides count as 0): the background is fitted into the new
  // size and the view redrawn. Without a background, only the size is stored.
  void ViewResize(QSize ASize);

  // ---- Device pixels ----
  // The device pixel ratio of the control's screen (device pixels per interface unit), 1 until
  // set; at or below 0 it counts as 1. Nothing is redrawn.
  void PixelRatioSet(float ARatio) { FPixelRatio = ARatio > 0.0f ? ARatio : 1.0f; }
  float PixelRatio() const { return FPixelRatio; }
  // Interface units per image pixel: the zoom that outlines one interface unit thick follow.
  float InterfaceZoom() const { return FZoom / FPixelRatio; }

  // ---- View ----
  float YnkZoom() const { return FZoom; }
  float YnkZoomMin() const { return FZoomMin; }
  float YnkZoomMax() const { return FZoomMax; }
  TPointF YnkOffset() const { return FOffset; }
  TPointF ScreenToImage(TPointF P) const;
  TPointF ImageToScreen(TPointF P) const;
  TRectF ScreenToImage(const TRectF& R) const;
  TRectF ImageToScreen(const TRectF& R) const;
  // Fits the background into the control, centred, and resets the zoom limits (fit .. 32 x
  // fit). Follow it with BitmapUpdate to redraw at once.
  void BitmapCenter();
  // One of 40 steps between the zoom limits, in for a positive ADelta and out for a negative
  // one, keeping the image point under P (control space) where it is; 0 changes nothing.
  void ViewZoomStep(TPointF P, int ADelta);
  // One step in (ViewZoom0) or out (ViewZoom1) about the control's centre: 0 is in, 1 is out.
  void ViewZoom0();
  void ViewZoom1();
  // Moves image point (0, 0) to AOffset, kept covering the control in desktop mode. Nothing is
  // redrawn until the next BitmapUpdate.
  void OffsetSet(TPointF AOffset);

  // ---- Composition ----
  // Recomposes the whole view from the layers. During a drag (DragBegin) the snapshot the drag
  // is shown over is taken again and SnapshotSerial changes.
  void BitmapUpdate();
  // Recomposes the view in ARect (image space) over the snapshot, with TmpBitmap's ATmpRect at
  // AOpacity. AAccumulate: keep what earlier calls showed (a freehand stroke, which only
  // grows); otherwise earlier regions go back to the snapshot (a shape, which may shrink).
  void BitmapUpdatePart(const TRectF& ATmpRect, const TRectF& ARect, float AOpacity,
                        bool AAccumulate = false);
  // A drag starts: what the control shows now becomes the snapshot that BitmapUpdatePart
  // draws over, until DragEnd. Copied only when a drawing must restore it.
  void DragBegin();
  void DragEnd() { FDragging = false; }
  // Changes whenever a snapshot is taken: a drawing made against an older one must be shown
  // whole again.
  uint32_t SnapshotSerial() const { return FSnapshotSerial; }

  // ---- The layer of the stroke in progress ----
  QImage& TmpBitmap() { return FTmpBitmap; }
  // The part of TmpBitmap that may hold ink (whole pixels).
  QRect TmpDirty() const { return FTmpDirty; }
  // Adds ARect to the part that may hold ink.
  void TmpMark(const QRect& ARect) { FTmpDirty |= ARect; }
  // Clears the pixels of ARect (clipped to the layer) to transparent.
  void TmpErase(const QRect& ARect);
  // Clears every pixel that may hold ink.
  void TmpErase();

  // ---- Output ----
  const QImage& DisplayedBitmap() const { return FBitmap1; }
  // The background's pixels (unpacked for the call while the desktop's capture is held packed).
  QImage SrcBitmap() const;
  const QImage& PenBitmap() const { return FPenBitmap; }
  // Background, ink and (while a selection exists) the selection at the background's
  // resolution; a null image when there is no background.
  QImage ImageCompose() const;

  // Copies ASource's pixels in ARect (clipped) into ADest; when the sizes or formats differ,
  // ADest becomes a full copy of ASource.
  static void PixelsCopy(const QImage& ASource, QImage& ADest, const QRect& ARect);
  static void PixelsCopy(const QImage& ASource, QImage& ADest);

 private:
  // How the view shows the image: the desktop at scale 1 is the image itself (the view has the
  // image's size and no background: the live desktop shows through); unscaled at a whole-pixel
  // offset, image pixel (x, y) lands on (x, y) + WholeOffset; otherwise the image is composed
  // in Bitmap0 and drawn from there, smoothly scaled.
  enum class TMapping { Desktop1, Shifted, Scaled };
  TMapping Mapping() const;
  // What the view is composed for: a part may be composed only into a view made for the same.
  struct TViewKey {
    float Zoom = 0.0f;
    TPointF Offset;
    TYnkMode Mode = ymNone;
    QSize View;  // invalid: composed for nothing yet
    friend bool operator==(const TViewKey&, const TViewKey&) = default;
  };
  TViewKey ViewKey() const { return TViewKey{FZoom, FOffset, FYnkMode, FViewSize}; }
  // The size the view is composed at: the image's for the desktop at scale 1, else the view's.
  QSize ComposedSize() const;
  // The layers a composition puts over the background and the ink, bottom to top.
  struct TStack {
    bool Selection = false;  // SelBitmap
    QRect Tmp;               // TmpBitmap's pixels shown, at TmpAlpha
    uint32_t TmpAlpha = 255;
  };
  // The layers' rows and the run of a row composed from them (YnkView.cpp).
  struct TLayerRows;
  // The one composition of the view, which the whole, a commit's region and a drag's part all
  // go through. AImage: image pixels whose layers changed (inside the image). AView, when not
  // empty: the control pixels to compose anew (inside the composed view), the band's colour
  // where they show no image; otherwise those that show AImage. Returns the control pixels
  // composed. Scaled, AImage is composed into Bitmap0 (of the image's size) first.
  QRect Compose(const TRowSpans& AImage, const QRect& AView, const TStack& AStack);
  // The image pixels that feed the control pixels AView when scaled: those it shows and one
  // more around for the smooth sampling.
  QRect ScaledFeed(const QRect& AView) const;
  void LayersResize(int W, int H);
  // The background's pixels in SrcBitmap for a composition that reads them.
  void SrcUnpack();
  void BitmapCompose();
  // Recomposes the view where the image pixels of ARegion changed and shows only that part;
  // the whole view when a part cannot be told (a drag's snapshot, sizes that do not match).
  void BitmapComposeRegion(const TRowSpans& ARegion);
  void OffsetClamp();
  bool IsDesktopAtScale1() const;
  // Unscaled at a whole-pixel offset: the view shows image pixel (x, y) at (x, y) + WholeOffset.
  bool IsUnscaledAtWholePixels() const;
  QPoint WholeOffset() const;
  void Snapshot();
  // Copies the shown view into OrgBitmap, once per snapshot.
  void SnapshotTake();

  TYnkViewClient& FClient;
  float FPixelRatio = 1.0f;
  TYnkManager* FYnkManager = nullptr;
  TYnkMode FYnkMode = ymNone;
  QSize FViewSize;

  float FZoom = 1.0f;
  float FZoomMin = 1.0f;
  float FZoomMax = 32.0f;
  TPointF FOffset;

  TYnkCommandList FSelectedList;
  // PenBitmap between updates: only strokes that came or went are drawn again.
  TYnkLayerCache FPenCache;
  // SelectedList and the manager's SelectedRect are current (a replay is needed only while
  // a selection exists or has just ended).
  bool FSelectionKnown = false;

  QImage FOrgBitmap;
  // The background: FSrcBitmap holds its pixels, except for a desktop's capture while nothing
  // reads them, which is held only in FSrcPacked.
  QImage FSrcBitmap;
  TPackedImage FSrcPacked;
  QSize FSrcSize;
  QImage FPenBitmap;
  QRect FPenExtent;  // outside it FPenBitmap is transparent
  QImage FTmpBitmap;
  QImage FSelBitmap;
  QImage FBitmap0;
  QImage FBitmap1;
  // Region of Bitmap1 (control space) that differs from OrgBitmap during a drag.
  QRect FPartDirty;
  QRect FTmpDirty;
  // Image pixels whose composition (in Bitmap0, or straight in the view) a drag's drawing
  // changed since the last composition: the next one recomposes them with whatever else changed.
  TRowSpans FPreviewDirty;
  // The view the last whole composition was made for.
  TViewKey FComposed;
  bool FDragging = false;
  uint32_t FSnapshotSerial = 0;
  // OrgBitmap holds the current snapshot.
  bool FSnapshotTaken = false;
};
