// The surface's layers, their composition into the view, the view's scale and offset, and the
// widget's life cycle.
#include <QAbstractEventDispatcher>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Keys.h"
#include "surface/YnkImage.h"

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Nearest integer, halves to even (the default floating-point rounding mode).
int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// The whole pixels touched by R.
QRect AlignedRect(const TRectF& R) {
  const int l = static_cast<int>(std::floor(R.Left));
  const int t = static_cast<int>(std::floor(R.Top));
  const int r = static_cast<int>(std::ceil(R.Right));
  const int b = static_cast<int>(std::ceil(R.Bottom));
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TRectF ToRectF(const QRect& r) {
  return TRectF{static_cast<float>(r.left()), static_cast<float>(r.top()),
                static_cast<float>(r.right() + 1), static_cast<float>(r.bottom() + 1)};
}

QRectF ToQRectF(const TRectF& r) {
  return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

}  // namespace

TYnkImage::TYnkImage(QWidget* AParent) : QWidget(AParent) {
  // Qt grabs the mouse implicitly while a button is held, so moves and the release outside the
  // widget still reach it.
  setCursor(Qt::ArrowCursor);
  setMouseTracking(true);

  YnkHeadSet(YnkPen, 0xFFFF0000, 5.0f, TStrokeDash::Solid);

  if (AParent != nullptr) {
    setGeometry(AParent->rect());
    AParent->installEventFilter(this);
  }
  FDisplay = QImage(ViewSize(), kFormat);
  FDisplay.fill(Qt::transparent);

  FKeyState = [](uint16_t AKey) { return KeyPressed(AKey); };

  // The drawing of a stroke in progress runs when the event queue has drained: the zero timer
  // fires after the events queued with the move, aboutToBlock when the loop is about to wait.
  FIdleTimer = new QTimer(this);
  FIdleTimer->setSingleShot(true);
  FIdleTimer->setInterval(0);
  connect(FIdleTimer, &QTimer::timeout, this, &TYnkImage::IdleDraw);
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TYnkImage::IdleDraw);
}

TYnkImage::~TYnkImage() {
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
    disconnect(d, nullptr, this, nullptr);
  if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
}

bool TYnkImage::eventFilter(QObject* watched, QEvent* event) {
  // The surface fills its parent, like a client-aligned control.
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void TYnkImage::SetYnkManager(TYnkManager* AManager) {
  if (AManager == FYnkManager) return;
  // A stroke begun on one drawing must not land in another.
  isMouseDown = false;
  isTmpDraw = false;
  isReleasePending = false;
  FYnkManager = AManager;
  if (FYnkManager != nullptr) LayersUpdate();
  Q_EMIT HistoryChanged();
}

QSize TYnkImage::ViewSize() const {
  return QSize(std::max(width(), 0), std::max(height(), 0));
}

bool TYnkImage::IsDesktopAtScale1() const {
  return FYnkMode == ymDesktop && YnkZoom == 1.0f;
}

TPointF TYnkImage::ScreenToImage(TPointF P) const {
  return TPointF{static_cast<float>((static_cast<double>(P.X) - YnkOffset.X) / YnkZoom),
                 static_cast<float>((static_cast<double>(P.Y) - YnkOffset.Y) / YnkZoom)};
}

TPointF TYnkImage::ImageToScreen(TPointF P) const {
  return TPointF{static_cast<float>(YnkOffset.X + static_cast<double>(P.X) * YnkZoom),
                 static_cast<float>(YnkOffset.Y + static_cast<double>(P.Y) * YnkZoom)};
}

TRectF TYnkImage::ScreenToImage(const TRectF& R) const {
  const TPointF a = ScreenToImage(TPointF{R.Left, R.Top});
  const TPointF b = ScreenToImage(TPointF{R.Right, R.Bottom});
  return TRectF{a.X, a.Y, b.X, b.Y};
}

TRectF TYnkImage::ImageToScreen(const TRectF& R) const {
  const TPointF a = ImageToScreen(TPointF{R.Left, R.Top});
  const TPointF b = ImageToScreen(TPointF{R.Right, R.Bottom});
  return TRectF{a.X, a.Y, b.X, b.Y};
}

void TYnkImage::PixelsCopy(const QImage& ASource, QImage& ADest, const QRect& ARect) {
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

void TYnkImage::PixelsCopy(const QImage& ASource, QImage& ADest) {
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

void TYnkImage::LayersResize(int W, int H) {
  const QSize size(std::max(W, 0), std::max(H, 0));
  PenBitmap = QImage(size, kFormat);
  PenBitmap.fill(Qt::transparent);
  TmpBitmap = QImage(size, kFormat);
  TmpBitmap.fill(Qt::transparent);
  SelBitmap = QImage(size, kFormat);
  SelBitmap.fill(Qt::transparent);
  Bitmap0 = QImage(size, kFormat);
  FTmpDirty = QRect();
}

void TYnkImage::LayersUpdate() {
  if (FYnkManager != nullptr) {
    FYnkManager->Execute(PenBitmap, SelectedList);
    if (!SelectedList.empty() && !SelBitmap.isNull()) {
      ExecuteBitmap(SelectedList, SelBitmap);
      QPainter canvas(&SelBitmap);
      canvas.setRenderHint(QPainter::Antialiasing);
      DrawSelectRect(canvas, FYnkManager->SelectedRect(), YnkZoom);
    }
  }
  BitmapUpdate();
}

void TYnkImage::BitmapUpdate() {
  BitmapCompose();
  if (isMouseDown && CrYnkHead.YnkType != YnkViewMove) {
    // The view changed under a drag (a zoom): the drag goes on over the new view. The stroke
    // in progress is still whole in its image-space layer and is shown again at the next
    // drawing.
    PixelsCopy(FDisplay, OrgBitmap);
    PixelsCopy(FDisplay, Bitmap1);
    FPartDirty = QRect();
    isTmpRecompose = true;
  }
}

void TYnkImage::BitmapCompose() {
  const QSize view = ViewSize();
  if (SrcBitmap.isNull() || Bitmap0.isNull()) {
    if (FDisplay.size() != view) FDisplay = QImage(view, kFormat);
    FDisplay.fill(Qt::transparent);
    update();
    return;
  }
  const bool hasSelection = !SelectedList.empty();
  if (IsDesktopAtScale1()) {
    // The live desktop shows through wherever there is no ink.
    PixelsCopy(PenBitmap, Bitmap0);
    if (hasSelection) {
      QPainter canvas(&Bitmap0);
      canvas.drawImage(0, 0, SelBitmap);
    }
    PixelsCopy(Bitmap0, FDisplay);
    update();
    return;
  }
  PixelsCopy(SrcBitmap, Bitmap0);
  {
    QPainter canvas(&Bitmap0);
    canvas.drawImage(0, 0, PenBitmap);
    if (hasSelection) canvas.drawImage(0, 0, SelBitmap);
  }
  if (view.isEmpty()) {
    FDisplay = QImage();
    return;
  }
  if (Bitmap1.size() != view) Bitmap1 = QImage(view, kFormat);
  // Black bands beside a whiteboard or picture; a zoomed desktop always covers the view, and
  // where it could not, the live desktop shows rather than stale pixels.
  Bitmap1.fill(FYnkMode == ymDesktop ? QColor(Qt::transparent) : QColor(Qt::black));
  {
    QPainter canvas(&Bitmap1);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    const TRectF S{0, 0, static_cast<float>(Bitmap0.width()), static_cast<float>(Bitmap0.height())};
    canvas.drawImage(ToQRectF(ImageToScreen(S)), Bitmap0, ToQRectF(S));
  }
  PixelsCopy(Bitmap1, FDisplay);
  update();
}

void TYnkImage::BitmapUpdatePart(const TRectF& ATmpRect, const TRectF& ARect, float AOpacity,
                                 bool AAccumulate) {
  if (SrcBitmap.isNull() || Bitmap0.isNull()) return;
  const QSize view = ViewSize();
  const QRect viewRect(QPoint(0, 0), view);

  // D: the control pixels of ARect, widened by one; R: the image region D shows.
  const TRectF a = ImageToScreen(ARect);
  const TRectF D{
      static_cast<float>(RoundEven(a.Left) - 1), static_cast<float>(RoundEven(a.Top) - 1),
      static_cast<float>(RoundEven(a.Right) + 1), static_cast<float>(RoundEven(a.Bottom) + 1)};
  const TRectF R = ScreenToImage(D);
  const QRect dPixels = AlignedRect(D) & viewRect;
  // The image pixels that feed D, with one more for the smooth sampling at its edge.
  const QRect imagePixels = AlignedRect(R).adjusted(-1, -1, 1, 1) & Bitmap0.rect();
  const bool desktop1 = IsDesktopAtScale1();

  if (!imagePixels.isEmpty()) {
    QPainter canvas(&Bitmap0);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    if (desktop1)
      canvas.fillRect(imagePixels, Qt::transparent);
    else
      canvas.drawImage(imagePixels.topLeft(), SrcBitmap, imagePixels);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.drawImage(imagePixels.topLeft(), PenBitmap, imagePixels);
    const QRect tmpPixels = AlignedRect(ATmpRect) & imagePixels;
    if (!tmpPixels.isEmpty()) {
      canvas.setOpacity(AOpacity);
      canvas.drawImage(tmpPixels.topLeft(), TmpBitmap, tmpPixels);
    }
  }

  bool whole = false;
  if (OrgBitmap.size() != view) {
    // The snapshot was of another size (the desktop at scale 1 shows the capture's size, or
    // the view was resized): take it as it appeared, from the top-left corner.
    QImage fitted(view, kFormat);
    fitted.fill(Qt::transparent);
    QPainter canvas(&fitted);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(0, 0, OrgBitmap);
    canvas.end();
    OrgBitmap = fitted;
    Bitmap1 = OrgBitmap.copy();
    FPartDirty = QRect();
    whole = true;
  }
  if (Bitmap1.size() != view) {
    Bitmap1 = OrgBitmap.copy();
    FPartDirty = QRect();
    whole = true;
  }
  // A shape replaces its previous drawing: outside D the view is the snapshot again. A freehand
  // stroke only adds to what the view shows.
  QRect restore = dPixels;
  if (AAccumulate) {
    FPartDirty |= dPixels;
  } else {
    PixelsCopy(OrgBitmap, Bitmap1, FPartDirty);
    restore |= FPartDirty;
    FPartDirty = dPixels;
  }
  if (!dPixels.isEmpty()) {
    QPainter canvas(&Bitmap1);
    canvas.setClipRect(dPixels);
    // D is composed anew, exactly as a whole update would: the bands' colour first, then the
    // image region (sampled with its neighbours, so the edge of D matches the rest).
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(dPixels, FYnkMode == ymDesktop ? QColor(Qt::transparent) : QColor(Qt::black));
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!imagePixels.isEmpty()) {
      canvas.setRenderHint(QPainter::SmoothPixmapTransform, !desktop1);
      canvas.drawImage(ToQRectF(ImageToScreen(ToRectF(imagePixels))), Bitmap0, QRectF(imagePixels));
    }
  }
  if (whole || FDisplay.size() != view) {
    PixelsCopy(Bitmap1, FDisplay);
    update();
  } else {
    PixelsCopy(Bitmap1, FDisplay, restore);
    update(restore);
  }
}

void TYnkImage::BitmapCenter() {
  const double W = SrcBitmap.width();
  const double H = SrcBitmap.height();
  const double Width = width();
  const double Height = height();
  if (W < 1 || H < 1 || Width < 1 || Height < 1) {
    // Nothing to fit (no background, or no area yet): natural size until the next fit.
    YnkZoom = 1.0f;
    YnkOffset = TPointF{};
  } else {
    const auto zx = static_cast<float>(Width / W);
    const auto zy = static_cast<float>(Height / H);
    if (zy > zx) {
      YnkZoom = zx;
      YnkOffset = TPointF{0.0f, static_cast<float>((Height - H * zx) / 2)};
    } else {
      YnkZoom = zy;
      YnkOffset = TPointF{static_cast<float>((Width - W * zy) / 2), 0.0f};
    }
  }
  YnkZoomMin = YnkZoom;
  YnkZoomMax = 32.0f * YnkZoom;
  Q_EMIT ViewChanged();
}

void TYnkImage::ViewZoomStep(TPointF P, int ADelta) {
  if (ADelta == 0) return;
  const float z0 = YnkZoom;
  const double sign = ADelta > 0 ? 1.0 : -1.0;
  float z = static_cast<float>(z0 + sign * (static_cast<double>(YnkZoomMax) - YnkZoomMin) / 40);
  if (z > YnkZoomMax) z = YnkZoomMax;
  if (z < YnkZoomMin) z = YnkZoomMin;
  YnkZoom = z;
  // Keep the image point under P where it is.
  const auto a = static_cast<float>(static_cast<double>(z) / z0);
  YnkOffset.X = static_cast<float>(static_cast<double>(YnkOffset.X) * a + P.X * (1.0 - a));
  YnkOffset.Y = static_cast<float>(static_cast<double>(YnkOffset.Y) * a + P.Y * (1.0 - a));
  if (FYnkMode == ymDesktop) OffsetClamp();
  BitmapUpdate();
  Q_EMIT ViewChanged();
}

void TYnkImage::ViewZoom0() {
  ViewZoomStep(TPointF{width() / 2.0f, height() / 2.0f}, +1);
}

void TYnkImage::ViewZoom1() {
  ViewZoomStep(TPointF{width() / 2.0f, height() / 2.0f}, -1);
}

void TYnkImage::OffsetClamp() {
  // The captured desktop must always cover the view.
  if (YnkOffset.X > 0) YnkOffset.X = 0;
  if (YnkOffset.Y > 0) YnkOffset.Y = 0;
  const auto minX = static_cast<float>(width() - static_cast<double>(SrcBitmap.width()) * YnkZoom);
  const auto minY =
      static_cast<float>(height() - static_cast<double>(SrcBitmap.height()) * YnkZoom);
  if (minX > YnkOffset.X) YnkOffset.X = minX;
  if (minY > YnkOffset.Y) YnkOffset.Y = minY;
}

void TYnkImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Copy, not blend: transparent pixels must stay transparent over the live desktop.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = event->rect();
  if (!FDisplay.rect().contains(r)) painter.fillRect(r, Qt::transparent);
  const QRect shown = r & FDisplay.rect();
  if (!shown.isEmpty()) painter.drawImage(shown.topLeft(), FDisplay, shown);
}

void TYnkImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (SrcBitmap.width() < 1) return;
  const QSize view = ViewSize();
  FDisplay = QImage(view, kFormat);
  Bitmap1 = QImage(view, kFormat);
  BitmapCenter();
  BitmapUpdate();
}
