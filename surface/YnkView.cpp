#include "surface/YnkView.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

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
  FSrcSize = FSrcBitmap.size();
  // The desktop at scale 1 shows the live desktop, not its capture: the capture is held packed
  // and unpacked only while a zoom, a shift or a save reads it.
  FSrcPacked = AMode == ymDesktop ? TPackedImage::Pack(FSrcBitmap) : TPackedImage();
  if (!FSrcPacked.IsNull()) FSrcBitmap = QImage();
  LayersResize(FSrcSize.width(), FSrcSize.height());
  if (AComposition.size() == FSrcSize && AComposition.format() == kFormat)
    FBitmap0 = std::move(AComposition);
}

QImage TYnkView::SrcBitmap() const {
  return FSrcBitmap.isNull() ? FSrcPacked.Unpack() : FSrcBitmap;
}

void TYnkView::SrcUnpack() {
  if (!FSrcBitmap.isNull() || FSrcPacked.IsNull()) return;
  FSrcBitmap = FSrcPacked.Unpack();
  if (FSrcBitmap.isNull()) throw std::bad_alloc();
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
  FComposed = TViewKey();  // the next composition is a whole one
}

void TYnkView::ViewSizeSet(QSize ASize) {
  FViewSize = NonNegative(ASize);
}

void TYnkView::ViewResize(QSize ASize) {
  ViewSizeSet(ASize);
  if (FSrcSize.width() < 1) return;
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
      ExecuteBitmapInked(FSelectedList, FSelBitmap);
      QPainter canvas(&FSelBitmap);
      canvas.setRenderHint(QPainter::Antialiasing);
      DrawSelectRect(canvas, FYnkManager->SelectedRect(), InterfaceZoom());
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

// The layers of one composition, their rows found once (bands on other threads never touch
// the images), and the run of a row composed from them.
struct TYnkView::TLayerRows {
  // What a composed pixel starts from: nothing (the live desktop shows through), the
  // background, or the background over the bands' black (straight into the view).
  enum class TBase { None, Background, BackgroundOverBlack };

  TLayerRows(const TYnkView& AView, TBase ABase, const TStack& AStack)
      : Base(ABase),
        Src(AView.FSrcBitmap),
        Pen(AView.FPenBitmap),
        Sel(AView.FSelBitmap),
        Tmp(AView.FTmpBitmap),
        Ink(AView.FPenExtent & AView.FPenBitmap.rect()),
        Selection(AStack.Selection && AView.FSelBitmap.size() == AView.FPenBitmap.size()),
        Drawn(AStack.Tmp & AView.FTmpBitmap.rect()),
        DrawnAlpha(AStack.TmpAlpha) {}

  // Image pixels x .. x + N - 1 of row y into AOut.
  void Run(uint32_t* AOut, int y, int x, int N) const {
    const auto n = static_cast<size_t>(N);
    // Outside its extent the pen layer is transparent: those pixels take the base only.
    int inkLeft = x;
    int inkRight = x - 1;
    if (y >= Ink.top() && y <= Ink.bottom()) {
      inkLeft = std::max(x, Ink.left());
      inkRight = std::min(x + N - 1, Ink.right());
    }
    const auto inkN = static_cast<size_t>(std::max(inkRight - inkLeft + 1, 0));
    uint32_t* out = AOut + (inkLeft - x);
    switch (Base) {
      case TBase::None:
        // Ink over nothing is the ink itself; each pixel is written once.
        if (inkN == 0) {
          std::fill(AOut, AOut + n, 0u);
          break;
        }
        std::fill(AOut, out, 0u);
        std::memcpy(out, Pen(y, inkLeft), inkN * 4);
        std::fill(out + inkN, AOut + n, 0u);
        break;
      case TBase::Background:
        if (inkN == n) {
          blend::RowOver(AOut, Src(y, x), Pen(y, x), n);
        } else {
          std::memcpy(AOut, Src(y, x), n * 4);
          if (inkN > 0) blend::RowOver(out, out, Pen(y, inkLeft), inkN);
        }
        break;
      case TBase::BackgroundOverBlack:
        blend::RowOverBlack(AOut, Src(y, x), n);
        if (inkN > 0) blend::RowOver(out, out, Pen(y, inkLeft), inkN);
        break;
    }
    if (Selection) blend::RowOver(AOut, AOut, Sel(y, x), n);
    if (y >= Drawn.top() && y <= Drawn.bottom()) {
      const int left = std::max(x, Drawn.left());
      const int right = std::min(x + N - 1, Drawn.right());
      uint32_t* drawn = AOut + (left - x);
      if (left <= right)
        blend::RowOverAlpha(drawn, drawn, Tmp(y, left), DrawnAlpha,
                            static_cast<size_t>(right - left) + 1);
    }
  }

  TBase Base;
  blend::TConstRows Src;
  blend::TConstRows Pen;
  blend::TConstRows Sel;
  blend::TConstRows Tmp;
  QRect Ink;
  bool Selection;
  QRect Drawn;
  uint32_t DrawnAlpha;
};

TYnkView::TMapping TYnkView::Mapping() const {
  if (IsDesktopAtScale1()) return TMapping::Desktop1;
  if (IsUnscaledAtWholePixels()) return TMapping::Shifted;
  return TMapping::Scaled;
}

QSize TYnkView::ComposedSize() const {
  return Mapping() == TMapping::Desktop1 ? FPenBitmap.size() : FViewSize;
}

QRect TYnkView::ScaledFeed(const QRect& AView) const {
  return ToQRect(ScreenToImage(ToRectF(AView))).adjusted(-1, -1, 1, 1) & FPenBitmap.rect();
}

QRect TYnkView::Compose(const TRowSpans& AImage, const QRect& AView, const TStack& AStack) {
  using TBase = TLayerRows::TBase;
  const TMapping mapping = Mapping();
  if (mapping != TMapping::Desktop1) SrcUnpack();
  const QRect target = FBitmap1.rect();
  const uint32_t band = FYnkMode == ymDesktop ? 0u : 0xff000000u;
  if (mapping != TMapping::Scaled) {
    // The layers land on the view pixel for pixel: they are composed straight into it.
    const QPoint shift = mapping == TMapping::Desktop1 ? QPoint() : WholeOffset();
    const TLayerRows layers(
        *this, mapping == TMapping::Desktop1 ? TBase::None : TBase::BackgroundOverBlack, AStack);
    const QRect image = FPenBitmap.rect().translated(shift);
    const blend::TRows view(FBitmap1);
    if (!AView.isEmpty()) {
      const QRect d = AView & target;
      blend::ForRows(d.top(), d.bottom(), d.width(), [&](int AFirst, int ALast) {
        for (int y = AFirst; y <= ALast; ++y) {
          const auto fill = [&](int ALeft, int ARight) {
            if (ARight >= ALeft) std::fill(view(y, ALeft), view(y, ARight + 1), band);
          };
          const int left = y >= image.top() && y <= image.bottom()
                               ? std::max(d.left(), image.left())
                               : d.right() + 1;
          const int right = std::min(d.right(), image.right());
          if (left > right) {
            fill(d.left(), d.right());
            continue;
          }
          fill(d.left(), left - 1);
          layers.Run(view(y, left), y - shift.y(), left - shift.x(), right - left + 1);
          fill(right + 1, d.right());
        }
      });
      return d;
    }
    const QRect shown = AImage.Bounds().translated(shift) & target;
    blend::ForRows(shown.top(), shown.bottom(), AImage.MeanWidth(), [&](int AFirst, int ALast) {
      for (int y = AFirst; y <= ALast; ++y) {
        for (const TRowSpans::TRun& run : AImage.Runs(y - shift.y())) {
          const int left = std::max(run.Left + shift.x(), shown.left());
          const int right = std::min(run.Right + shift.x(), shown.right());
          if (left <= right)
            layers.Run(view(y, left), y - shift.y(), left - shift.x(), right - left + 1);
        }
      }
    });
    return shown;
  }
  // Scaled: the image pixels in Bitmap0 first, then the control pixels that show them, composed
  // anew from the image pixels that feed them.
  const TLayerRows layers(*this, TBase::Background, AStack);
  const blend::TRows buffer(FBitmap0);
  const QRect changed = AImage.Bounds();
  blend::ForRows(changed.top(), changed.bottom(), AImage.MeanWidth(), [&](int AFirst, int ALast) {
    for (int y = AFirst; y <= ALast; ++y) {
      for (const TRowSpans::TRun& run : AImage.Runs(y))
        layers.Run(buffer(y, run.Left), y, run.Left, static_cast<int>(run.Width()));
    }
  });
  QRect d = AView & target;
  if (AView.isEmpty()) {
    // The control pixels that show the changed image pixels, widened by one for the smooth
    // sampling.
    const TRectF a = ImageToScreen(ToRectF(changed));
    d = QRect(QPoint(RoundEven(a.Left) - 1, RoundEven(a.Top) - 1),
              QPoint(RoundEven(a.Right) + 1, RoundEven(a.Bottom) + 1)) &
        target;
  }
  if (d.isEmpty()) return d;
  // The whole view is drawn from the whole image, as its own reference.
  const QRect feed = d == target ? FBitmap0.rect() : ScaledFeed(d);
  QPainter canvas(&FBitmap1);
  canvas.setClipRect(d);
  canvas.setCompositionMode(QPainter::CompositionMode_Source);
  canvas.fillRect(d, QColor::fromRgba(band));
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!feed.isEmpty()) {
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(ToQRectF(ImageToScreen(ToRectF(feed))), FBitmap0, QRectF(feed));
  }
  return d;
}

void TYnkView::BitmapCompose() {
  FPreviewDirty = TRowSpans();
  FComposed = ViewKey();
  const QRect whole(QPoint(0, 0), FViewSize);
  if (FSrcSize.isEmpty() || FPenBitmap.isNull()) {
    if (FBitmap1.size() != FViewSize) FBitmap1 = QImage(FViewSize, kFormat);
    FBitmap1.fill(Qt::transparent);
    FClient.ViewRepaint(whole);
    return;
  }
  const TMapping mapping = Mapping();
  // The image-sized buffer is there only while the view is scaled.
  if (mapping != TMapping::Scaled)
    FBitmap0 = QImage();
  else if (FBitmap0.size() != FPenBitmap.size())
    FBitmap0 = QImage(FPenBitmap.size(), kFormat);
  const QSize size = ComposedSize();
  if (size.isEmpty()) {
    FBitmap1 = QImage();
    return;
  }
  TStack stack;
  stack.Selection = !FSelectedList.empty();
  if (mapping == TMapping::Desktop1) {
    // Back at scale 1 after a zoom: the capture's pixels are not read until the next one.
    if (!FSrcPacked.IsNull()) FSrcBitmap = QImage();
    // The view is the ink alone over the live desktop: fresh zero pages, composed only where
    // ink may lie, so that the view of a desktop without ink takes no memory.
    FBitmap1 = TransparentImage(size);
    if (!FBitmap1.isNull()) {
      const QRect ink = stack.Selection ? FBitmap1.rect() : FPenExtent & FPenBitmap.rect();
      if (!ink.isEmpty()) Compose(TRowSpans(), ink, stack);
      FClient.ViewRepaint(whole);
      return;
    }
  }
  if (FBitmap1.size() != size) FBitmap1 = QImage(size, kFormat);
  // Black bands beside a whiteboard or picture; a zoomed desktop always covers the view, and
  // where it could not, the live desktop shows rather than stale pixels.
  Compose(mapping == TMapping::Scaled ? TRowSpans(FPenBitmap.rect()) : TRowSpans(), FBitmap1.rect(),
          stack);
  FClient.ViewRepaint(whole);
}

void TYnkView::BitmapComposeRegion(const TRowSpans& ARegion) {
  TRowSpans region = ARegion;
  region.Add(FPreviewDirty);
  region = region.Clipped(FPenBitmap.rect());
  FPreviewDirty = TRowSpans();
  if (region.IsEmpty() && !FSrcSize.isEmpty() && !FPenBitmap.isNull()) return;
  // A zoom, pan, resize or new background since the last whole composition (BitmapCenter and
  // OffsetSet leave the redraw to the caller), a drag's snapshot, or buffers that do not fit:
  // the view must be composed whole.
  const bool whole = FComposed != ViewKey() || FDragging || FSrcSize.isEmpty() ||
                     FPenBitmap.isNull() || FBitmap1.size() != ComposedSize() ||
                     (Mapping() == TMapping::Scaled && FBitmap0.size() != FPenBitmap.size()) ||
                     // The ink alone, all of it: composed from fresh pages where it lies, not
                     // written transparent everywhere else.
                     (Mapping() == TMapping::Desktop1 && region.Bounds() == FPenBitmap.rect());
  if (whole) {
    BitmapUpdate();
    return;
  }
  // The region is composed exactly as BitmapCompose composes the whole.
  TStack stack;
  stack.Selection = !FSelectedList.empty();
  const QRect shown = Compose(region, QRect(), stack);
  if (!shown.isEmpty()) FClient.ViewRepaint(shown);
}

void TYnkView::BitmapUpdatePart(const TRectF& ATmpRect, const TRectF& ARect, float AOpacity,
                                bool AAccumulate) {
  if (FSrcSize.isEmpty() || FPenBitmap.isNull()) return;
  const TMapping mapping = Mapping();
  // The parts are composed into a whole composition: after new layers, and while scaled into
  // the image-sized buffer that comes with one.
  if (mapping != TMapping::Desktop1 &&
      (!FComposed.View.isValid() ||
       (mapping == TMapping::Scaled && FBitmap0.size() != FPenBitmap.size())))
    BitmapCompose();
  const QRect viewRect(QPoint(0, 0), FViewSize);

  // D: the control pixels of ARect, widened by one.
  const TRectF a = ImageToScreen(ARect);
  const QRect dPixels = QRect(QPoint(RoundEven(a.Left) - 1, RoundEven(a.Top) - 1),
                              QPoint(RoundEven(a.Right) + 1, RoundEven(a.Bottom) + 1)) &
                        viewRect;
  // The image pixels that feed D: what the view shows there is the drag's until the next
  // composition.
  const QRect imagePixels = ScaledFeed(dPixels);
  FPreviewDirty.Add(imagePixels);

  bool whole = false;
  if (FBitmap1.size() != FViewSize) {
    // The view was composed at another size (the desktop at scale 1 shows the capture's size,
    // or the view was resized): from here it has the view's size, as it appeared from the
    // top-left corner. Nothing was drawn over it yet: every composition takes a new snapshot.
    QImage fitted(FViewSize, kFormat);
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
  // D is composed anew, exactly as a whole update would, with the drawing over the ink at its
  // opacity.
  if (!dPixels.isEmpty()) {
    TStack stack;
    stack.Tmp = ToQRect(ATmpRect) & imagePixels;
    stack.TmpAlpha = blend::ConstAlpha(AOpacity);
    Compose(mapping == TMapping::Scaled ? TRowSpans(imagePixels) : TRowSpans(), dPixels, stack);
  }
  FClient.ViewRepaint(whole ? viewRect : restore);
}

void TYnkView::BitmapCenter() {
  const double W = FSrcSize.width();
  const double H = FSrcSize.height();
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
      static_cast<float>(FViewSize.width() - static_cast<double>(FSrcSize.width()) * FZoom);
  const auto minY =
      static_cast<float>(FViewSize.height() - static_cast<double>(FSrcSize.height()) * FZoom);
  if (minX > FOffset.X) FOffset.X = minX;
  if (minY > FOffset.Y) FOffset.Y = minY;
}

void TYnkView::TmpErase(const QRect& ARect) {
  TransparentReset(FTmpBitmap, FTmpBitmap.size(), ARect);
}

void TYnkView::TmpErase() {
  // Fresh zero pages in place of the last stroke's: the layer holds memory only where the
  // stroke in progress is, not wherever strokes have been (a narrow stroke faults in a page or
  // two a row, less than clearing costs).
  QImage fresh = FTmpDirty.isEmpty() ? QImage() : TransparentImage(FTmpBitmap.size());
  if (!fresh.isNull())
    FTmpBitmap = std::move(fresh);
  else
    TmpErase(FTmpDirty);
  FTmpDirty = QRect();
}

QImage TYnkView::ImageCompose() const {
  if (FSrcSize.isEmpty() || FPenBitmap.size() != FSrcSize) return QImage();
  const QImage src = SrcBitmap();
  if (src.isNull()) throw std::bad_alloc();
  QImage image(FSrcSize, kFormat);
  image.fill(Qt::transparent);
  QPainter canvas(&image);
  canvas.drawImage(0, 0, src);
  canvas.drawImage(0, 0, FPenBitmap);
  if (!FSelectedList.empty()) canvas.drawImage(0, 0, FSelBitmap);
  canvas.end();
  return image;
}
