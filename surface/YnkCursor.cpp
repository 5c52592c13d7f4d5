/*
 * Picks and builds the mouse cursor for a drawing kind and colour. CursorApply runs the whole
 * path: CursorChoose reduces the kind's traits to a source, a name and a colour, and CursorCreate
 * makes the cursor from a stored picture, a tinted copy of one, or a computed spot. Stored
 * pictures are loaded together on first use into one shared cache, while tinted and spot cursors
 * are built anew at each call. CursorFormSetup prepares a form so that its widgets have cursors of
 * their own.
 */
#include "surface/YnkCursor.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <optional>

#include "model/KindTraits.h"
#include "platform/ColorHsl.h"
#include "platform/YnkError.h"
#include "resources/CursorSpots.h"

namespace {

QString NameText(std::string_view AName) {
  return QString::fromLatin1(AName.data(), static_cast<qsizetype>(AName.size()));
}

// The loaded pictures and their cursors, in the order of CursorSpots. The cursors hold
// pixmaps, which must not outlive the application object: a post routine drops them with it.
struct TCursorCache {
  std::array<QImage, CursorSpots.size()> Images;
  std::array<std::optional<QCursor>, CursorSpots.size()> Cursors;
  bool Loaded = false;
};

// The static is destroyed only at program exit, which is too late for pixmaps, hence CacheRelease
// empties it earlier.
TCursorCache& Cache() {
  static TCursorCache cache;
  return cache;
}

void CacheRelease() {
  TCursorCache& cache = Cache();
  for (std::optional<QCursor>& cursor : cache.Cursors) cursor.reset();
  for (QImage& image : cache.Images) image = QImage();
  // Makes the next CursorsLoad read the pictures again instead of handing out the null images left
  // here.
  cache.Loaded = false;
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
  if (cache.Loaded) return;
  // Filled apart from the cache, so that a throw halfway leaves the cache as it was and a later
  // call tries again.
  std::array<QImage, CursorSpots.size()> images;
  for (size_t i = 0; i < CursorSpots.size(); ++i) {
    const QString name = NameText(CursorSpots[i].Name);
    const QString path = QStringLiteral(":/cursors/%1.png").arg(name);
    QImage image(path);
    if (image.isNull())
      throw EYnkError(QStringLiteral("The cursor \"%1\" is missing (%2).").arg(name, path));
    if (image.width() != CursorSize || image.height() != CursorSize)
      throw EYnkError(QStringLiteral("The cursor \"%1\" is not %2 x %2 pixels (%3).")
                          .arg(name)
                          .arg(CursorSize)
                          .arg(path));
    // One unpremultiplied format for all, whatever the PNG held, so that colour and alpha can be
    // changed independently when tinting.
    images[i] = image.convertToFormat(QImage::Format_ARGB32);
  }
  cache.Images = std::move(images);
  for (std::optional<QCursor>& cursor : cache.Cursors) cursor.reset();
  cache.Loaded = true;
  // Without an application object there is nothing to outlive.
  static bool routineAdded = false;
  if (!routineAdded && QCoreApplication::instance() != nullptr) {
    qAddPostRoutine(CacheRelease);
    routineAdded = true;
  }
}

const QImage& CursorImage(std::string_view AName) {
  // Looked up before loading, so a wrong name fails without reading any picture.
  const size_t i = SpotIndex(AName);
  CursorsLoad();
  return Cache().Images[i];
}

QCursor CursorPicture(std::string_view AName) {
  const size_t i = SpotIndex(AName);
  CursorsLoad();
  std::optional<QCursor>& cursor = Cache().Cursors[i];
  // One QCursor per picture, so that the platform's cursor for it is made once.
  if (!cursor)
    cursor.emplace(QPixmap::fromImage(Cache().Images[i]), CursorSpots[i].X, CursorSpots[i].Y);
  return *cursor;
}

// Recolours a copy, leaving the cached base untouched. Only the pixels in PenTintBand change, and
// each keeps its own alpha, so soft edges stay soft: a pixel of alpha 128 tinted with 0xFFFF0000
// becomes 0x80FF0000. The alpha of AColor is ignored.
QImage PenCursorImage(const QImage& ABase, TAlphaColor AColor) {
  QImage image = ABase.convertToFormat(QImage::Format_ARGB32);
  for (const TTintRun& run : PenTintBand) {
    if (run.Y >= image.height()) continue;
    // X1 is included in the run; the bounds tests cut off runs that reach past a smaller image.
    for (int x = run.X0; x <= run.X1 && x < image.width(); ++x) {
      const QRgb old = image.pixel(x, run.Y);
      image.setPixel(x, run.Y, qRgba(qRed(AColor), qGreen(AColor), qBlue(AColor), qAlpha(old)));
    }
  }
  return image;
}

QCursor PenCursorCreate(std::string_view ACursor, TAlphaColor AColor) {
  const TCursorSpot& spot = CursorSpots[SpotIndex(ACursor)];
  // Tinting moves no pixels, so the hot spot of the base picture still holds.
  return QCursor(QPixmap::fromImage(PenCursorImage(CursorImage(ACursor), AColor)), spot.X, spot.Y);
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

QImage PointerCursorImage(TAlphaColor AColor) {
  QImage image(CursorSize, CursorSize, QImage::Format_ARGB32);
  // The table supplies the whole alpha channel, so a translucent AColor gives the same spot as an
  // opaque one. CursorSize must not exceed the table's 32 rows and columns.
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

QCursor PointerCursorCreate(TAlphaColor AColor) {
  return QCursor(QPixmap::fromImage(PointerCursorImage(AColor)), PointerHotSpot.x(),
                 PointerHotSpot.y());
}

QCursor CursorCreate(const TCursorChoice& AChoice) {
  switch (AChoice.Source) {
    case TCursorChoice::TSource::Pen:
      return PenCursorCreate(AChoice.Name, AChoice.Color);
    case TCursorChoice::TSource::Pointer:
      return PointerCursorCreate(AChoice.Color);
    case TCursorChoice::TSource::Picture:
      break;
  }
  // Only this branch returns a cached cursor, so repeated calls with one name share it.
  return CursorPicture(AChoice.Name);
}

void CursorApply(QWidget* ATarget, TYnkType AKind, TAlphaColor AColor) {
  if (ATarget == nullptr) return;
  ATarget->setCursor(CursorCreate(CursorChoose(AKind, AColor)));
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
