#include "surface/YnkView.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Blend.h"
#include "surface/Rects.h"

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Nearest integer, halves to even (the default floating-point rounding mode).
int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

QSize NonNegative(QSize ASize) {
  return QSize(std::max(ASize.width(), 0), std::max(ASize.height(), 0));
}

}  // namespace

TYnkView::TYnkView(TYnkViewClient& AClient, QSize AViewSize)
    : FClient(AClient), FViewSize(NonNegative(AViewSize)) {
  FBitmap1 = QImage(FViewSize, kFormat);
  FBitmap1.fill(Qt::transparent);
}

bool TYnkView::IsDesktopAtScale1() const {
  return FYnkMode == ymDesktop && FZoom == 1.0f;
}

bool TYnkView::IsUnscaledAtWholePixels() const {
  return FZoom == 1.0f && FOffset.X == std::round(FOffset.X) && FOffset.Y == std::round(FOffset.Y);
}

QPoint TYnkView::WholeOffset() const {
  return QPoint(static_cast<int>(FOffset.X), static_cast<int>(FOffset.Y));
}

TPointF TYnkView::ScreenToImage(TPointF P) const {
  return TPointF{static_cast<float>((static_cast<double>(P.X) - FOffset.X) / FZoom),
                 static_cast<float>((static_cast<double>(P.Y) - FOffset.Y) / FZoom)};
}

TPointF TYnkView::ImageToScreen(TPointF P) const {
  return TPointF{static_cast<float>(FOffset.X + static_cast<double>(P.X) * FZoom),
                 static_cast<float>(FOffset.Y + static_cast<double>(P.Y) * FZoom)};
}

TRectF TYnkView::ScreenToImage(const TRectF& R) const {
  const TPointF a = ScreenToImage(TPointF{R.Left, R.Top});
  const TPointF b = ScreenToImage(TPointF{R.Right, R.Bottom});
  return TRectF{a.X, a.Y, b.X, b.Y};
}

TRectF TYnkView::ImageToScreen(const TRectF& R) const {
  const TPointF a = ImageToScreen(TPointF{R.Left, R.Top});
  const TPointF b = ImageToScreen(TPointF{R.Right, R.Bottom});
  return TRectF{a.X, a.Y, b.X, b.Y};
}

void TYnkView::PixelsCopy(const QImage& ASource, QImage& ADest, const QRect& ARect) {
  if (ASource.size() != ADest.size() || ASource.format() != ADest.format()) {
    ADest = ASource.copy();
    return;
  }
  const QRect r = ARect & ASource.rect();
  if (r.isEmpty()) return;
  const size_t bytes = static_cast<size_t>(r.width()) * 4;
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(ADest.scanLine(y) + static_cast<ptrdiff_t>(r.left()) * 4,
                ASource.constScanLine(y) + static_cast<ptrdiff_t>(r.left()) * 4, bytes);
}

void TYnkView::PixelsCopy(const QImage& ASource, QImage& ADest) {
  if (ASource.size() != ADest.size() || ASource.format() != ADest.format()) {
    ADest = ASource.copy();
    return;
  }
  if (ASource.bytesPerLine() == ADest.bytesPerLine()) {
    std::memcpy(ADest.bits(), ASource.constBits(), static_cast<size_t>(ASource.sizeInBytes()));
    return;
  }
  PixelsCopy(ASource, ADest, ASource.rect());
}

void TYnkView::BackgroundSet(TYnkMode AMode, const QImage& ASrc, QImage AComposition) {
  FYnkMode = AMode;
  FSrcBitmap = ASrc.isNull() || ASrc.format() == kFormat ? ASrc : ASrc.convertToFormat(kFormat);
  LayersResize(FSrcBitmap.width(), FSrcBitmap.height());
  if (AComposition.size() == FSrcBitmap.size() && AComposition.format() == kFormat)
    FBitmap0 = std::move(AComposition);
}

void TYnkView::LayersResize(int W, int H) {
  const QSize size(std::max(W, 0), std::max(H, 0));
  // Fresh layers are transparent without a clear, and a large picture's ink layers take memory
  // only where ink lands; layers of the same size are cleared only where they were drawn.
  TransparentReset(FPenBitmap, size, FPenExtent);
  FPenExtent = QRect();
  TransparentReset(FTmpBitmap, size, FTmpDirty);
  // The selection's layer exists only while there is a selection.
  FSelBitmap = QImage();
  // Made by the first composition that scales: the desktop at scale 1 composes in the view.
  FBitmap0 = QImage();
  FTmpDirty = QRect();
  FPenCache.Reset();
  FComposedView = QSize();  // the next composition is a whole one
}

void TYnkView::ViewSizeSet(QSize ASize) {
  FViewSize = NonNegative(ASize);
}

void TYnkView::ViewResize(QSize ASize) {
  ViewSizeSet(ASize);
  if (FSrcBitmap.width() < 1) return;
  FBitmap1 = QImage(FViewSize, kFormat);
  BitmapCenter();
  BitmapUpdate();
}

void TYnkView::YnkManagerSet(TYnkManager* AManager) {
  FYnkManager = AManager;
  FPenCache.Reset();
  FSelectionKnown = false;
}

void TYnkView::LayersUpdate() {
  if (FYnkManager == nullptr) {
    BitmapUpdate();
    return;
  }
  FPenCache.Update(*FYnkManager, FPenBitmap, &FPenExtent);
  FPenExtent = FPenCache.Inked();
  const bool hadSelection = !FSelectedList.empty();
  if (FPenBitmap.isNull() || FPenCache.HasSelection() || hadSelection || !FSelectionKnown) {
    // The selected copies come from the replay; the others are the cache's already.
    FYnkManager->Execute(FSelectedList);
    FSelectionKnown = true;
    if (FSelectedList.empty()) {
      FSelBitmap = QImage();
    } else if (!FPenBitmap.isNull()) {
      if (FSelBitmap.size() != FPenBitmap.size()) FSelBitmap = QImage(FPenBitmap.size(), kFormat);
      ExecuteBitmap(FSelectedList, FSelBitmap);
      QPainter canvas(&FSelBitmap);
      canvas.setRenderHint(QPainter::Antialiasing);
      DrawSelectRect(canvas, FYnkManager->SelectedRect(), FZoom);
    }
    if (hadSelection || !FSelectedList.empty()) {
      BitmapUpdate();
      return;
    }
  }
  BitmapComposeRegion(FPenCache.Changed());
}

// A freehand stroke only adds to the view and never restores it: a press costs no copy of
// the view until a drawing needs the snapshot.
void TYnkView::Snapshot() {
  FSnapshotTaken = false;
  FPartDirty = QRect();
  ++FSnapshotSerial;
}

void TYnkView::SnapshotTake() {
  if (FSnapshotTaken) return;
  PixelsCopy(FBitmap1, FOrgBitmap);
  FSnapshotTaken = true;
}

void TYnkView::DragBegin() {
  Snapshot();
  FDragging = true;
}

void TYnkView::BitmapUpdate() {
  BitmapCompose();
  // The view changed under a drag (a zoom, an undo): the drag goes on over the new view.
  if (FDragging) Snapshot();
}

void TYnkView::BitmapCompose() {
  FPreviewDirty = TRowSpans();
  FComposedZoom = FZoom;
  FComposedOffset = FOffset;
  FComposedMode = FYnkMode;
  FComposedView = FViewSize;
  const QSize view = FViewSize;
  const QRect whole(QPoint(0, 0), view);
  if (FSrcBitmap.isNull() || FPenBitmap.isNull()) {
    if (FBitmap1.size() != view) FBitmap1 = QImage(view, kFormat);
    FBitmap1.fill(Qt::transparent);
    FClient.ViewRepaint(whole);
    return;
  }
  const bool hasSelection = !FSelectedList.empty();
  if (IsDesktopAtScale1()) {
    // The live desktop shows through wherever there is no ink. The view is the image here:
    // it is composed in place, with no image-sized buffer between.
    FBitmap0 = QImage();
    PixelsCopy(FPenBitmap, FBitmap1);
    if (hasSelection) {
      QPainter canvas(&FBitmap1);
      canvas.drawImage(0, 0, FSelBitmap);
    }
    FClient.ViewRepaint(whole);
    return;
  }
  PixelsCopy(FSrcBitmap, FBitmap0);
  {
    QPainter canvas(&FBitmap0);
    // Outside its extent the pen layer is transparent: a picture's composition reads only ink.
    const QRect ink = FPenExtent & FPenBitmap.rect();
    if (!ink.isEmpty()) canvas.drawImage(ink.topLeft(), FPenBitmap, ink);
    if (hasSelection) canvas.drawImage(0, 0, FSelBitmap);
  }
  if (view.isEmpty()) {
    FBitmap1 = QImage();
    return;
  }
  if (FBitmap1.size() != view) FBitmap1 = QImage(view, kFormat);
  // Black bands beside a whiteboard or picture; a zoomed desktop always covers the view, and
  // where it could not, the live desktop shows rather than stale pixels.
  FBitmap1.fill(FYnkMode == ymDesktop ? QColor(Qt::transparent) : QColor(Qt::black));
  {
    QPainter canvas(&FBitmap1);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    const TRectF S{0, 0, static_cast<float>(FBitmap0.width()),
                   static_cast<float>(FBitmap0.height())};
    canvas.drawImage(ToQRectF(ImageToScreen(S)), FBitmap0, ToQRectF(S));
  }
  FClient.ViewRepaint(whole);
}

void TYnkView::BitmapComposeRegion(const TRowSpans& ARegion) {
  const QSize view = FViewSize;
  const QRect viewRect(QPoint(0, 0), view);
  TRowSpans region = ARegion;
  region.Add(FPreviewDirty);
  region = region.Clipped(FPenBitmap.rect());
  FPreviewDirty = TRowSpans();
  const QRect image = region.Bounds();
  if (image.isEmpty() && !FSrcBitmap.isNull() && !FPenBitmap.isNull()) return;
  const bool desktop1 = IsDesktopAtScale1();
  // The parts are composed exactly as BitmapCompose composes the whole.
  // A zoom, pan, resize or new background since the last whole composition (BitmapCenter and
  // OffsetSet leave the redraw to the caller): the view must be composed whole.
  const bool moved = FComposedZoom != FZoom || FComposedOffset.X != FOffset.X ||
                     FComposedOffset.Y != FOffset.Y || FComposedMode != FYnkMode ||
                     FComposedView != view;
  const bool whole = moved || FDragging || FSrcBitmap.isNull() || FPenBitmap.isNull() ||
                     (desktop1 ? FBitmap1.size() != FPenBitmap.size()
                               : FBitmap0.size() != FPenBitmap.size() || FBitmap1.size() != view);
  if (whole) {
    BitmapUpdate();
    return;
  }
  const bool hasSelection = !FSelectedList.empty();
  // The image region, row by row with the painter's arithmetic: the background (or, for the
  // desktop at scale 1, nothing) with the ink over it and the selection over that.
  const blend::TRows out(desktop1 ? FBitmap1 : FBitmap0);
  const blend::TConstRows src(FSrcBitmap);
  const blend::TConstRows pen(FPenBitmap);
  const blend::TConstRows sel(FSelBitmap);
  const int meanWidth = region.MeanWidth();
  blend::ForRows(image.top(), image.bottom(), meanWidth, [&](int AFirst, int ALast) {
    for (int y = AFirst; y <= ALast; ++y) {
      for (const TRowSpans::TRun& run : region.Runs(y)) {
        const int left = run.Left;
        const size_t n = run.Width();
        if (desktop1)
          std::memcpy(out(y, left), pen(y, left), n * 4);
        else
          blend::RowOver(out(y, left), src(y, left), pen(y, left), n);
        if (hasSelection) blend::RowOver(out(y, left), out(y, left), sel(y, left), n);
      }
    }
  });
  if (desktop1) {
    FClient.ViewRepaint(image);
    return;
  }
  if (IsUnscaledAtWholePixels()) {
    // Unscaled at whole pixels the view shows the image pixel for pixel, over the bands'
    // black: the region goes straight across.
    const QPoint shift = WholeOffset();
    const QRect shown = image.translated(shift) & viewRect;
    const blend::TRows view1(FBitmap1);
    const blend::TConstRows composed(FBitmap0);
    blend::ForRows(shown.top(), shown.bottom(), meanWidth, [&](int AFirst, int ALast) {
      for (int y = AFirst; y <= ALast; ++y) {
        for (const TRowSpans::TRun& run : region.Runs(y - shift.y())) {
          const int left = std::max(run.Left + shift.x(), shown.left());
          const int right = std::min(run.Right + shift.x(), shown.right());
          if (left <= right)
            blend::RowOverBlack(view1(y, left), composed(y - shift.y(), left - shift.x()),
                                static_cast<size_t>(right - left) + 1);
        }
      }
    });
    if (!shown.isEmpty()) FClient.ViewRepaint(shown);
    return;
  }
  // D: the control pixels that show the changed image pixels, widened by one for the smooth
  // sampling; they are composed again from the image pixels that feed them.
  const TRectF a = ImageToScreen(ToRectF(image));
  const QRect dPixels = QRect(QPoint(RoundEven(a.Left) - 1, RoundEven(a.Top) - 1),
                              QPoint(RoundEven(a.Right) + 1, RoundEven(a.Bottom) + 1)) &
                        viewRect;
  if (dPixels.isEmpty()) return;
  const TRectF R = ScreenToImage(ToRectF(dPixels));
  const QRect imagePixels = ToQRect(R).adjusted(-1, -1, 1, 1) & FBitmap0.rect();
  {
    QPainter canvas(&FBitmap1);
    canvas.setClipRect(dPixels);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(dPixels, FYnkMode == ymDesktop ? QColor(Qt::transparent) : QColor(Qt::black));
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!imagePixels.isEmpty()) {
      canvas.setRenderHint(QPainter::SmoothPixmapTransform);
      canvas.drawImage(ToQRectF(ImageToScreen(ToRectF(imagePixels))), FBitmap0,
                       QRectF(imagePixels));
    }
  }
  FClient.ViewRepaint(dPixels);
}

void TYnkView::BitmapUpdatePart(const TRectF& ATmpRect, const TRectF& ARect, float AOpacity,
                                bool AAccumulate) {
  if (FSrcBitmap.isNull() || FPenBitmap.isNull()) return;
  const bool desktop1 = IsDesktopAtScale1();
  // The image-sized buffer comes with a whole composition.
  if (!desktop1 && FBitmap0.size() != FPenBitmap.size()) BitmapCompose();
  const QSize view = FViewSize;
  const QRect viewRect(QPoint(0, 0), view);

  // D: the control pixels of ARect, widened by one; R: the image region D shows.
  const TRectF a = ImageToScreen(ARect);
  const TRectF D{
      static_cast<float>(RoundEven(a.Left) - 1), static_cast<float>(RoundEven(a.Top) - 1),
      static_cast<float>(RoundEven(a.Right) + 1), static_cast<float>(RoundEven(a.Bottom) + 1)};
  const TRectF R = ScreenToImage(D);
  const QRect dPixels = ToQRect(D) & viewRect;
  // The image pixels that feed D, with one more for the smooth sampling at its edge.
  const QRect imagePixels = ToQRect(R).adjusted(-1, -1, 1, 1) & FPenBitmap.rect();
  const QRect tmpPixels = ToQRect(ATmpRect) & imagePixels;
  // Outside its extent the pen layer is transparent: what is dragged over parts without ink
  // does not read it.
  const QRect penPixels = imagePixels & FPenExtent;
  // Unscaled at whole pixels, the layers land on the view pixel for pixel as through the
  // buffer: they are drawn into the view directly, below, and the buffer is left as it is.
  const bool direct = desktop1 || IsUnscaledAtWholePixels();
  // What the view shows there is the drag's until the next composition.
  FPreviewDirty.Add(imagePixels);

  // The image region with the stroke over it.
  if (!direct && !imagePixels.isEmpty()) {
    QPainter canvas(&FBitmap0);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(imagePixels.topLeft(), FSrcBitmap, imagePixels);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!penPixels.isEmpty()) canvas.drawImage(penPixels.topLeft(), FPenBitmap, penPixels);
    if (!tmpPixels.isEmpty()) {
      canvas.setOpacity(AOpacity);
      canvas.drawImage(tmpPixels.topLeft(), FTmpBitmap, tmpPixels);
    }
  }

  bool whole = false;
  if (FBitmap1.size() != view) {
    // The view was composed at another size (the desktop at scale 1 shows the capture's size,
    // or the view was resized): from here it has the view's size, as it appeared from the
    // top-left corner. Nothing was drawn over it yet: every composition takes a new snapshot.
    QImage fitted(view, kFormat);
    fitted.fill(Qt::transparent);
    QPainter canvas(&fitted);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(0, 0, FBitmap1);
    canvas.end();
    FBitmap1 = std::move(fitted);
    FSnapshotTaken = false;
    FPartDirty = QRect();
    whole = true;
  }
  // A shape replaces its previous drawing: outside D the view is the snapshot again. A freehand
  // stroke only adds to what the view shows.
  QRect restore = dPixels;
  if (AAccumulate) {
    FPartDirty |= dPixels;
  } else {
    SnapshotTake();
    // D is composed anew below: only the rest goes back to the snapshot.
    for (const QRect& r : QRegion(FPartDirty).subtracted(QRegion(dPixels)))
      PixelsCopy(FOrgBitmap, FBitmap1, r);
    restore |= FPartDirty;
    FPartDirty = dPixels;
  }
  if (!dPixels.isEmpty() && direct) {
    // D is composed anew, exactly as a whole update would, row by row: the bands' colour, the
    // background (the desktop at scale 1 shows through where there is no ink), the ink, and
    // the drawing at its opacity.
    const QPoint shift = WholeOffset();
    const uint32_t band = FYnkMode == ymDesktop ? 0u : 0xff000000u;
    const uint32_t alpha = blend::ConstAlpha(AOpacity);
    const QRect src = desktop1 ? QRect() : imagePixels.translated(shift) & dPixels;
    const QRect pen = penPixels.translated(shift) & dPixels;
    const QRect drawn = tmpPixels.translated(shift) & dPixels;
    const blend::TRows view1(FBitmap1);
    const blend::TConstRows srcRows(FSrcBitmap);
    const blend::TConstRows penRows(FPenBitmap);
    const blend::TConstRows tmpRows(FTmpBitmap);
    const auto width = [](const QRect& r) { return static_cast<size_t>(r.width()); };
    const auto composeRows = [&](int AFirst, int ALast) {
      for (int y = AFirst; y <= ALast; ++y) {
        const auto fill = [&](int ALeft, int ARight) {
          if (ARight >= ALeft) std::fill(view1(y, ALeft), view1(y, ARight + 1), band);
        };
        if (y >= src.top() && y <= src.bottom()) {
          fill(dPixels.left(), src.left() - 1);
          blend::RowOverBlack(view1(y, src.left()), srcRows(y - shift.y(), src.left() - shift.x()),
                              width(src));
          fill(src.right() + 1, dPixels.right());
        } else {
          fill(dPixels.left(), dPixels.right());
        }
        if (y >= pen.top() && y <= pen.bottom())
          blend::RowOver(view1(y, pen.left()), view1(y, pen.left()),
                         penRows(y - shift.y(), pen.left() - shift.x()), width(pen));
        if (y >= drawn.top() && y <= drawn.bottom()) {
          uint32_t* out = view1(y, drawn.left());
          blend::RowOverAlpha(out, out, tmpRows(y - shift.y(), drawn.left() - shift.x()), alpha,
                              width(drawn));
        }
      }
    };
    blend::ForRows(dPixels.top(), dPixels.bottom(), dPixels.width(), composeRows);
  } else if (!dPixels.isEmpty()) {
    QPainter canvas(&FBitmap1);
    canvas.setClipRect(dPixels);
    // D is composed anew, exactly as a whole update would: the bands' colour first, then the
    // image region (sampled with its neighbours, so the edge of D matches the rest).
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(dPixels, FYnkMode == ymDesktop ? QColor(Qt::transparent) : QColor(Qt::black));
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!imagePixels.isEmpty()) {
      canvas.setRenderHint(QPainter::SmoothPixmapTransform);
      canvas.drawImage(ToQRectF(ImageToScreen(ToRectF(imagePixels))), FBitmap0,
                       QRectF(imagePixels));
    }
  }
  FClient.ViewRepaint(whole ? viewRect : restore);
}

void TYnkView::BitmapCenter() {
  const double W = FSrcBitmap.width();
  const double H = FSrcBitmap.height();
  const double Width = FViewSize.width();
  const double Height = FViewSize.height();
  if (W < 1 || H < 1 || Width < 1 || Height < 1) {
    // Nothing to fit (no background, or no area yet): natural size until the next fit.
    FZoom = 1.0f;
    FOffset = TPointF{};
  } else {
    const auto zx = static_cast<float>(Width / W);
    const auto zy = static_cast<float>(Height / H);
    if (zy > zx) {
      FZoom = zx;
      FOffset = TPointF{0.0f, static_cast<float>((Height - H * zx) / 2)};
    } else {
      FZoom = zy;
      FOffset = TPointF{static_cast<float>((Width - W * zy) / 2), 0.0f};
    }
  }
  FZoomMin = FZoom;
  FZoomMax = 32.0f * FZoom;
  FClient.ViewMoved();
}

void TYnkView::ViewZoomStep(TPointF P, int ADelta) {
  if (ADelta == 0) return;
  const float z0 = FZoom;
  const double sign = ADelta > 0 ? 1.0 : -1.0;
  float z = static_cast<float>(z0 + sign * (static_cast<double>(FZoomMax) - FZoomMin) / 40);
  if (z > FZoomMax) z = FZoomMax;
  if (z < FZoomMin) z = FZoomMin;
  FZoom = z;
  // Keep the image point under P where it is.
  const auto a = static_cast<float>(static_cast<double>(z) / z0);
  FOffset.X = static_cast<float>(static_cast<double>(FOffset.X) * a + P.X * (1.0 - a));
  FOffset.Y = static_cast<float>(static_cast<double>(FOffset.Y) * a + P.Y * (1.0 - a));
  if (FYnkMode == ymDesktop) OffsetClamp();
  BitmapUpdate();
  FClient.ViewMoved();
}

void TYnkView::ViewZoom0() {
  ViewZoomStep(TPointF{FViewSize.width() / 2.0f, FViewSize.height() / 2.0f}, +1);
}

void TYnkView::ViewZoom1() {
  ViewZoomStep(TPointF{FViewSize.width() / 2.0f, FViewSize.height() / 2.0f}, -1);
}

void TYnkView::OffsetSet(TPointF AOffset) {
  FOffset = AOffset;
  if (FYnkMode == ymDesktop) OffsetClamp();
  FClient.ViewMoved();
}

void TYnkView::OffsetClamp() {
  // The captured desktop must always cover the view.
  if (FOffset.X > 0) FOffset.X = 0;
  if (FOffset.Y > 0) FOffset.Y = 0;
  const auto minX =
      static_cast<float>(FViewSize.width() - static_cast<double>(FSrcBitmap.width()) * FZoom);
  const auto minY =
      static_cast<float>(FViewSize.height() - static_cast<double>(FSrcBitmap.height()) * FZoom);
  if (minX > FOffset.X) FOffset.X = minX;
  if (minY > FOffset.Y) FOffset.Y = minY;
}

void TYnkView::TmpErase(const QRect& ARect) {
  TransparentReset(FTmpBitmap, FTmpBitmap.size(), ARect);
}

void TYnkView::TmpErase() {
  TmpErase(FTmpDirty);
  FTmpDirty = QRect();
}

QImage TYnkView::ImageCompose() const {
  if (FSrcBitmap.isNull() || FPenBitmap.size() != FSrcBitmap.size()) return QImage();
  QImage image(FSrcBitmap.size(), kFormat);
  image.fill(Qt::transparent);
  QPainter canvas(&image);
  canvas.drawImage(0, 0, FSrcBitmap);
  canvas.drawImage(0, 0, FPenBitmap);
  if (!FSelectedList.empty()) canvas.drawImage(0, 0, FSelBitmap);
  canvas.end();
  return image;
}
