#include "surface/YnkCursor.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <optional>

#include "model/KindTraits.h"
#include "platform/ColorHsl.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "resources/CursorSpots.h"

namespace {

QString NameText(std::string_view AName) {
  return QString::fromLatin1(AName.data(), static_cast<qsizetype>(AName.size()));
}

// The loaded pictures and their cursors, in the order of CursorSpots, at ratio 1 and at the
// last other ratio asked for. The cursors hold pixmaps, which must not outlive the application
// object: a post routine drops them with it.
struct TCursorSet {
  std::array<QImage, CursorSpots.size()> Images;
  std::array<std::optional<QCursor>, CursorSpots.size()> Cursors;
  qreal Ratio = 1.0;
  bool Loaded = false;
};
struct TCursorCache {
  TCursorSet Plain;
  TCursorSet Scaled;
};

// The static is destroyed only at program exit, which is too late for pixmaps, hence CacheRelease
// empties it earlier.
TCursorCache& Cache() {
  static TCursorCache cache;
  return cache;
}

void SetRelease(TCursorSet& ASet) {
  for (std::optional<QCursor>& cursor : ASet.Cursors) cursor.reset();
  for (QImage& image : ASet.Images) image = QImage();
  ASet.Loaded = false;
}

void CacheRelease() {
  SetRelease(Cache().Plain);
  SetRelease(Cache().Scaled);
}

// A ratio of 1 for anything that is not above it (NaN too).
qreal RatioOf(qreal ARatio) {
  return ARatio > 1.0 ? ARatio : 1.0;
}

void SetLoad(TCursorSet& ASet, qreal ARatio) {
  if (ASet.Loaded && ASet.Ratio == ARatio) return;
  std::array<QImage, CursorSpots.size()> images;
  for (size_t i = 0; i < CursorSpots.size(); ++i) {
    const QString name = NameText(CursorSpots[i].Name);
    const QString path = QStringLiteral(":/cursors/%1.png").arg(name);
    QImage image;
    try {
      image = LoadScaledResource(QStringLiteral("cursors"), name, ARatio);
    } catch (const EYnkError&) {
      throw EYnkError(QStringLiteral("The cursor \"%1\" is missing (%2).").arg(name, path));
    }
    if (image.deviceIndependentSize() != QSizeF(CursorSize, CursorSize))
      throw EYnkError(QStringLiteral("The cursor \"%1\" is not %2 x %2 pixels (%3).")
                          .arg(name)
                          .arg(CursorSize)
                          .arg(path));
    images[i] = image.convertToFormat(QImage::Format_ARGB32);
  }
  ASet.Images = std::move(images);
  for (std::optional<QCursor>& cursor : ASet.Cursors) cursor.reset();
  ASet.Ratio = ARatio;
  ASet.Loaded = true;
}

TCursorSet& SetFor(qreal ARatio) {
  TCursorCache& cache = Cache();
  CursorsLoad();
  const qreal ratio = RatioOf(ARatio);
  if (ratio == 1.0) return cache.Plain;
  SetLoad(cache.Scaled, ratio);
  return cache.Scaled;
}

// The hot spot of a picture drawn at ratio 1, on the picture at ARatio.
QPoint HotSpotAt(QPoint ASpot, qreal ARatio) {
  return (QPointF(ASpot) * ARatio).toPoint();
}

// A cursor of AImage (its devicePixelRatio says at which ratio it is drawn) with the hot spot
// ADeviceSpot in its pixels. Qt's QCursor takes the hot spot in logical pixels and the X
// server gets the pixmap as it is: the logical spot is the one that lands on the device pixel.
QCursor CursorOf(const QImage& AImage, QPoint ADeviceSpot) {
  QPixmap pixmap = QPixmap::fromImage(AImage);
  pixmap.setDevicePixelRatio(AImage.devicePixelRatio());
  return QCursor(pixmap, ADeviceSpot.x(), ADeviceSpot.y());
}

// The index is valid for CursorSpots and for both cache arrays, which share its order. An unknown
// name throws, so callers need no check.
size_t SpotIndex(std::string_view AName) {
  for (size_t i = 0; i < CursorSpots.size(); ++i)
    if (CursorSpots[i].Name == AName) return i;
  throw EYnkError(QStringLiteral("There is no cursor named \"%1\".").arg(NameText(AName)));
}

}  // namespace

TCursorChoice CursorChoose(TYnkType AKind, TAlphaColor AColor) {
  using TSource = TCursorChoice::TSource;
  const TYnkKindTraits& t = KindTraits(AKind);
  const auto picture = [](std::string_view AName) {
    return TCursorChoice{TSource::Picture, AName, 0};
  };
  switch (t.Cursor) {
    case TYnkCursor::Hand:
      // The colour serves as a state here, not as a tint: TYnkGesture sends 1 while a view drag is
      // pressed and 0 otherwise, and any non-zero value selects the alternative picture.
      return picture(AColor != 0 ? t.CursorAltName : t.CursorName);
    case TYnkCursor::Tinted:
      // The rainbow is no single colour to tint with, so it has a picture of its own.
      if (AColor == RainbowColor) return picture(t.CursorAltName);
      return TCursorChoice{TSource::Pen, t.CursorName, AColor};
    case TYnkCursor::Spot:
      return TCursorChoice{TSource::Pointer, {}, AColor};
    case TYnkCursor::SpotComplement:
      return TCursorChoice{TSource::Pointer, {}, ComplementColor(AColor)};
    case TYnkCursor::Picture:
      break;
  }
  return picture(t.CursorName);
}

void CursorsLoad() {
  TCursorCache& cache = Cache();
  if (cache.Plain.Loaded) return;
  SetLoad(cache.Plain, 1.0);
  // Without an application object there is nothing to outlive.
  static bool routineAdded = false;
  if (!routineAdded && QCoreApplication::instance() != nullptr) {
    qAddPostRoutine(CacheRelease);
    routineAdded = true;
  }
}

const QImage& CursorImage(std::string_view AName, qreal ARatio) {
  const size_t i = SpotIndex(AName);
  return SetFor(ARatio).Images[i];
}

QPoint CursorHotSpot(std::string_view AName, qreal ARatio) {
  const TCursorSpot& spot = CursorSpots[SpotIndex(AName)];
  return HotSpotAt(QPoint(spot.X, spot.Y), RatioOf(ARatio));
}

QCursor CursorPicture(std::string_view AName, qreal ARatio) {
  const size_t i = SpotIndex(AName);
  TCursorSet& set = SetFor(ARatio);
  std::optional<QCursor>& cursor = set.Cursors[i];
  // One QCursor per picture, so that the platform's cursor for it is made once.
  if (!cursor) cursor.emplace(CursorOf(set.Images[i], CursorHotSpot(AName, set.Ratio)));
  return *cursor;
}

QImage PenCursorImage(const QImage& ABase, TAlphaColor AColor) {
  QImage image = ABase.convertToFormat(QImage::Format_ARGB32);
  // The band's pixels of the picture at ratio 1 cover these device pixels at the picture's.
  const qreal k = image.devicePixelRatio();
  const auto tint = [&](int x, int y) {
    if (x >= image.width() || y >= image.height()) return;
    const QRgb old = image.pixel(x, y);
    image.setPixel(x, y, qRgba(qRed(AColor), qGreen(AColor), qBlue(AColor), qAlpha(old)));
  };
  for (const TTintRun& run : PenTintBand) {
    if (k == 1.0) {
      for (int x = run.X0; x <= run.X1; ++x) tint(x, run.Y);
      continue;
    }
    const auto from = [k](int v) { return static_cast<int>(std::floor(v * k)); };
    const auto to = [k](int v) { return static_cast<int>(std::ceil((v + 1) * k)) - 1; };
    for (int y = from(run.Y); y <= to(run.Y); ++y)
      for (int x = from(run.X0); x <= to(run.X1); ++x) tint(x, y);
  }
  return image;
}

QCursor PenCursorCreate(std::string_view ACursor, TAlphaColor AColor, qreal ARatio) {
  const QImage& base = CursorImage(ACursor, ARatio);
  return CursorOf(PenCursorImage(base, AColor), CursorHotSpot(ACursor, base.devicePixelRatio()));
}

// Computes the spot's opacity: clear within 3 of the centre, opaque from 3 to 6, then a halo that
// starts near half strength and fades to 0 at 14.5. Each pixel is the mean of its four corners,
// which smooths the ring's edges. For alpha[14][20] two corners lie at about 5.52 (255) and two at
// about 6.52 (119.7), giving 187.
TPointerAlpha PointerAlphaBuild() {
  // The field on the 33 x 33 pixel corners.
  std::array<std::array<double, 33>, 33> g{};
  for (int a = 0; a <= 32; ++a) {
    for (int b = 0; b <= 32; ++b) {
      const double u = 14.5 - a;
      const double v = 14.5 - b;
      const double d = std::sqrt(u * u + v * v);
      double value = 0;
      if (d < 3)
        value = 0;
      else if (d <= 6)
        value = 255;
      else if (d < 14.5)
        value = 15 * (14.5 - d);
      g[static_cast<size_t>(a)][static_cast<size_t>(b)] = value;
    }
  }
  TPointerAlpha alpha{};
  for (size_t i = 0; i < 32; ++i) {
    for (size_t j = 0; j < 32; ++j) {
      const double mean = (g[i][j] + g[i + 1][j] + g[i][j + 1] + g[i + 1][j + 1]) / 4;
      // nearbyint rounds halves to even in the default rounding mode.
      alpha[i][j] = static_cast<uint8_t>(std::nearbyint(mean));
    }
  }
  return alpha;
}

const TPointerAlpha& PointerAlpha() {
  // Built at the first call and shared by every spot cursor, since only the colour differs between
  // them.
  static const TPointerAlpha table = PointerAlphaBuild();
  return table;
}

namespace {

// The spot's field (see PointerAlphaBuild) sampled at the corners of the pixels of a picture
// ARatio times as large: each pixel's alpha is the mean of its four corners, rounded to even.
QImage PointerSpotScaled(TAlphaColor AColor, qreal ARatio) {
  const int n = qRound(CursorSize * ARatio);
  const auto field = [ARatio](int a, int b) {
    const double u = 14.5 - a / ARatio;
    const double v = 14.5 - b / ARatio;
    const double d = std::sqrt(u * u + v * v);
    if (d < 3) return 0.0;
    if (d <= 6) return 255.0;
    if (d < 14.5) return 15 * (14.5 - d);
    return 0.0;
  };
  QImage image(n, n, QImage::Format_ARGB32);
  for (int y = 0; y < n; ++y) {
    // As the table: rows count from the bottom, the field is symmetric in its two axes.
    const int i = n - 1 - y;
    for (int x = 0; x < n; ++x) {
      const double mean =
          (field(i, x) + field(i + 1, x) + field(i, x + 1) + field(i + 1, x + 1)) / 4;
      const int alpha = static_cast<int>(std::nearbyint(mean));
      image.setPixel(x, y, qRgba(qRed(AColor), qGreen(AColor), qBlue(AColor), alpha));
    }
  }
  image.setDevicePixelRatio(ARatio);
  return image;
}

}  // namespace

QImage PointerCursorImage(TAlphaColor AColor, qreal ARatio) {
  if (RatioOf(ARatio) != 1.0) return PointerSpotScaled(AColor, ARatio);
  QImage image(CursorSize, CursorSize, QImage::Format_ARGB32);
  const TPointerAlpha& alpha = PointerAlpha();
  for (int y = 0; y < CursorSize; ++y) {
    // The table's rows count from the bottom of the picture.
    const auto& row = alpha[static_cast<size_t>(CursorSize - 1 - y)];
    for (int x = 0; x < CursorSize; ++x)
      image.setPixel(
          x, y, qRgba(qRed(AColor), qGreen(AColor), qBlue(AColor), row[static_cast<size_t>(x)]));
  }
  return image;
}

QCursor PointerCursorCreate(TAlphaColor AColor, qreal ARatio) {
  const qreal ratio = RatioOf(ARatio);
  return CursorOf(PointerCursorImage(AColor, ratio), HotSpotAt(PointerHotSpot, ratio));
}

QCursor CursorCreate(const TCursorChoice& AChoice, qreal ARatio) {
  switch (AChoice.Source) {
    case TCursorChoice::TSource::Pen:
      return PenCursorCreate(AChoice.Name, AChoice.Color, ARatio);
    case TCursorChoice::TSource::Pointer:
      return PointerCursorCreate(AChoice.Color, ARatio);
    case TCursorChoice::TSource::Picture:
      break;
  }
  return CursorPicture(AChoice.Name, ARatio);
}

void CursorApply(QWidget* ATarget, TYnkType AKind, TAlphaColor AColor) {
  if (ATarget == nullptr) return;
  // Built at the ratio of the screen the widget is on, not enlarged by the window system.
  ATarget->setCursor(CursorCreate(CursorChoose(AKind, AColor), ATarget->devicePixelRatioF()));
}

// Walks the widget tree and gives the arrow to widgets without a cursor of their own. A widget
// that has one keeps it, but its children are still visited. AExcept is skipped together with
// everything below it.
void CursorArrowSet(QWidget* AForm, const QWidget* AExcept) {
  if (AForm == nullptr || AForm == AExcept) return;
  if (!AForm->testAttribute(Qt::WA_SetCursor)) AForm->setCursor(Qt::ArrowCursor);
  for (QObject* child : AForm->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) CursorArrowSet(widget, AExcept);
}

void CursorFormSetup(QWidget* AForm, QWidget* AImage) {
  // Qt has no window-class cursor to clear. What matters is that the surface always has a
  // cursor of its own, so that it never shows the form's, and that CursorApply alone changes it.
  if (AImage != nullptr && !AImage->testAttribute(Qt::WA_SetCursor))
    AImage->setCursor(Qt::ArrowCursor);
  CursorArrowSet(AForm, AImage);
}
