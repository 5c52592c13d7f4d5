#include "controls/FlatBtn.h"

#include <QEnterEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QTouchEvent>
#include <array>
#include <cmath>

#include "controls/FlatBtnPaint.h"
#include "platform/Services.h"
#include "platform/YnkError.h"
#include "render/Render.h"

using namespace flatbtn;

namespace {

QImage LoadCheckMark(const char* AName, qreal ARatio = 1.0) {
  try {
    return LoadBitmapResource(QString::fromLatin1(AName), ARatio);
  } catch (const EYnkError&) {
    return {};  // drawn as nothing
  }
}

// The check mark drawn for a screen of ARatio: at 1 the shared one, above it the last one
// asked for of that size, kept until another ratio is asked for.
const QImage& CheckMarkAt(bool ASmall, qreal ARatio);

constexpr qreal CaptionInsetX = 6;
constexpr qreal CaptionInsetY = 3;
constexpr qreal DisabledFlatVeil = 0.1;
constexpr qreal DisabledIOSVeil = 0.5;
// The dark rim that keeps a white caption readable over the light rainbow stripes.
constexpr qreal CaptionRimOpacity = 0.55;

// Pen colour and opacity come from the painter as the caller left them, so one fit can be drawn
// several times in different colours.
void CaptionDraw(QPainter& p, const QRectF& ARect, int AAlign, const TCaptionFit& AFit) {
  p.setFont(AFit.Font);
  p.drawText(ARect, AAlign | CaptionFlags, AFit.Text);
}

// Both corners move by the shift, so the size, and with it the fitted font, stays the same while
// the button is pressed. A 60 x 60 face at rest gives (6, 3) to (54, 57), which is 48 wide and 54
// high.
QRectF CaptionRect(qreal W, qreal H, qreal shift) {
  return QRectF(QPointF(CaptionInsetX + shift, CaptionInsetY + shift),
                QPointF(W - CaptionInsetX + shift, H - CaptionInsetY + shift));
}

// Leaves its opacity set on the painter; drawing that follows must set its own.
void FillRect(QPainter& p, const QRectF& r, TAlphaColor c, qreal opacity) {
  p.setOpacity(opacity);
  p.fillRect(r, ToQColor(c));
}

// Touch presses are handled by the tap; mouse events made from touch are ignored.
bool IsFromTouch(const QMouseEvent* e) {
  // A synthesized event is recognised by its source, other touch input by the device that sent it.
  if (e->source() == Qt::MouseEventSynthesizedBySystem) return true;
  const QPointingDevice* dev = e->pointingDevice();
  return dev != nullptr && dev->type() == QInputDevice::DeviceType::TouchScreen;
}

}  // namespace

const QImage& CheckedSmall() {
  static const QImage img = LoadCheckMark("FBCHECKEDS");
  return img;
}

const QImage& CheckedLarge() {
  static const QImage img = LoadCheckMark("FBCHECKEDL");
  return img;
}

namespace {

const QImage& CheckMarkAt(bool ASmall, qreal ARatio) {
  if (!(ARatio > 1.0)) return ASmall ? CheckedSmall() : CheckedLarge();
  struct TAt {
    qreal Ratio = 0;
    QImage Image;
  };
  static std::array<TAt, 2> marks;
  TAt& mark = marks[ASmall ? 0 : 1];
  if (mark.Ratio != ARatio)
    mark = {ARatio, LoadCheckMark(ASmall ? "FBCHECKEDS" : "FBCHECKEDL", ARatio)};
  return mark.Image;
}

}  // namespace

TFlatBtn::TFlatBtn(QWidget* AParent) : QWidget(AParent) {
  setFocusPolicy(Qt::NoFocus);
  setContentsMargins(Padding, Padding, Padding, Padding);
  setCursor(Qt::PointingHandCursor);
  // Without this attribute Qt delivers no touch events to the widget, and the touch cases in
  // event() would not run.
  setAttribute(Qt::WA_AcceptTouchEvents);
  SetFlatBtnType(mtSmallSingle);
  FfgColor = IOSBlue;
}

bool TFlatBtn::IsIOS() const {
  return FFlatBtnType == mtiOS || FFlatBtnType == mtSmalliOS || FFlatBtnType == mtSmalliOSDouble;
}

// Sets size and background together. The background colour is overwritten here, so a caller's own
// SetColor has to come after this call.
void TFlatBtn::SetFlatBtnType(TFlatBtnType Value) {
  FFlatBtnType = Value;
  const bool small = Value == mtSmallSingle || Value == mtSmallDouble || Value == mtSmalliOS ||
                     Value == mtSmalliOSDouble;
  const int h = small ? SmallHeight : NormalHeight;
  int w = h;
  if (Value == mtPicture) {
    FbgColor = 0xFFFFFFFF;
    // A bitmap that already has the right size is kept with its contents; any other is replaced by
    // a transparent one.
    if (FBitmap.width() != h || FBitmap.height() != h) {
      FBitmap = QImage(h, h, QImage::Format_ARGB32_Premultiplied);
      FBitmap.fill(Qt::transparent);
    }
  } else {
    FbgColor = (Value == mtiOS || Value == mtSmalliOS) ? IOSGrey : FlatBtnBlue;
    if (Value == mtDouble || Value == mtSmallDouble || Value == mtSmalliOSDouble)
      w = h * 2 + DoubleGap;
  }
  FHintSize = QSize(w, h);
  // resize takes effect at once for a button outside a layout; updateGeometry tells a parent
  // layout that the size has changed.
  resize(FHintSize);
  updateGeometry();
  update();
}

void TFlatBtn::SetColor(TAlphaColor Value) {
  if (Value == FbgColor) return;
  FbgColor = Value;
  update();
}

void TFlatBtn::SetfgColor(TAlphaColor Value) {
  if (Value == FfgColor) return;
  FfgColor = Value;
  update();
}

void TFlatBtn::SetbgBitmap(const QImage& Value) {
  FBitmap = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  update();
}

void TFlatBtn::BgBitmapResSet(const QString& rn) {
  try {
    // Drawn for the screen's ratio: the face shows it pixel for pixel.
    FBitmap = LoadBitmapResource(rn, devicePixelRatioF());
    update();
  } catch (const EYnkError&) {
    // A missing icon keeps the previous one.
  }
}

void TFlatBtn::SetText(const QString& Value) {
  if (Value == FText) return;
  FText = Value;
  update();
}

void TFlatBtn::SetDown(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  update();
}

void TFlatBtn::SetisToggle(bool Value) {
  if (Value == FToggle) return;
  FToggle = Value;
  update();
}

void TFlatBtn::SetisColorDot(bool Value) {
  if (Value == FColorDot) return;
  FColorDot = Value;
  update();
}

void TFlatBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (IsIOS())
    PaintIOS(p);
  else
    PaintFlat(p);
}

void TFlatBtn::PaintFlat(QPainter& p) const {
  const qreal W = width(), H = height();
  const qreal L = (W - H) / 2;
  const bool isColour = !FText.isEmpty() && FText.at(0) == QLatin1Char('#');
  const bool dark = ColorLuminance(FbgColor) < LightThreshold;
  const bool smallIcon = qRound(FBitmap.deviceIndependentSize().height()) == SmallHeight;
  const QImage& check = CheckMarkAt(smallIcon, devicePixelRatioF());

  QImage icon;
  if (FbgColor == RainbowColor) {
    // Each stripe is as wide as the distance between neighbouring stripes, so they tile the
    // face: (H / 7) * 2 / sqrt(2) on a square; on a wide face the distance follows the
    // shallower slope H / W (a fixed 2 / sqrt(5) would leave gaps as wide as the stripes).
    // One extra pixel of overlap keeps the antialiased seams opaque, and every stripe runs
    // on past the edges (clipped by the widget) so that no notches open where its ends meet
    // the border at a slant.
    const qreal stripe = (2 * H / 7) / std::sqrt(1 + (H / W) * (H / W)) + 1;
    p.setOpacity(1);
    p.save();
    p.setClipRect(QRectF(0, 0, W, H));
    auto line = [&](QPointF a, QPointF b, int colour) {
      TAlphaColor c = RainbowPalette[colour % 7];
      if (Enter) c = DimColor(c);
      p.setPen(QPen(ToQColor(c), stripe, Qt::SolidLine, Qt::FlatCap));
      const QPointF d = b - a;
      const qreal reach = (W + H) / std::hypot(d.x(), d.y());
      p.drawLine(a - d * reach, b + d * reach);
    };
    for (int i = 0; i <= 3; ++i)
      line(QPointF(0, (2 * i + 1) / 7.0 * H), QPointF((2 * i + 1) / 7.0 * W, 0), i + 4);
    for (int j = 0; j <= 2; ++j)
      line(QPointF((2 * j + 2) / 7.0 * W, H), QPointF(W, (2 * j + 2) / 7.0 * H), j + 8);
    p.restore();
    if (FDown)
      icon = isColour ? MapPixels(check, TPixelRule::ToWhite)
                      : MapPixels(FBitmap, TPixelRule::ToWhiteInverted);
    else
      icon = MapPixels(FBitmap, TPixelRule::ToWhite);
  } else {
    FillRect(p, QRectF(0, 0, W, H), Enter ? HoverColor(FbgColor) : (FbgColor | 0xFF000000u), 1);
    const TPixelRule plain = dark ? TPixelRule::ToWhite : TPixelRule::ToGrey;
    const TPixelRule inverted = dark ? TPixelRule::ToWhiteInverted : TPixelRule::ToGreyInverted;
    if (FDown)
      icon = isColour ? MapPixels(check, plain) : MapPixels(FBitmap, inverted);
    else
      icon = MapPixels(FBitmap, plain);
  }

  const qreal shift = MDown ? PressShift : 0;
  const QRectF D(L + shift, shift, H, H);

  const TAlphaColor band = DownMarkColor(FbgColor, dark, isColour);
  auto bandRect = [&](qreal x0, qreal y0, qreal x1, qreal y1) {
    FillRect(p, QRectF(QPointF(x0, y0), QPointF(x1, y1)), band, FlatOpacity);
  };
  if (MDown && FDown) {
    bandRect(L, 0, L + 2, H);
    bandRect(L + 2, 0, L + H + 2, 2);
    if (W > H) {
      bandRect(0, 0, L, H);
      bandRect(L + H + 2, 0, W, H);
    }
  } else if (FDown && W > H) {
    bandRect(0, 0, L, H);
    bandRect(L + H, 0, W, H);
  }

  if (!icon.isNull()) {
    p.setOpacity(FlatOpacity);
    p.drawImage(D, icon);
  }

  if (!FText.isEmpty()) {
    const bool inverse = FDown && !isColour;
    const bool white = (FbgColor == RainbowColor || dark) ? !inverse : inverse;
    const QRectF area = CaptionRect(W, H, shift);
    const TCaptionFit fit = CaptionFit(FText, area, H);
    if (FbgColor == RainbowColor) {
      p.setOpacity(CaptionRimOpacity);
      p.setPen(QColor(0, 0, 0));
      for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        CaptionDraw(p, area.translated(d), Qt::AlignLeft, fit);
    }
    p.setOpacity(FlatOpacity);
    p.setPen(white ? QColor(255, 255, 255) : QColor(0, 0, 0));
    CaptionDraw(p, area, Qt::AlignLeft, fit);
  }

  if (!isEnabled()) FillRect(p, QRectF(0, 0, W, H), 0xFF000000, DisabledFlatVeil);
}

void TFlatBtn::PaintIOS(QPainter& p) const {
  const qreal W = width(), H = height();
  const qreal L = (W - H) / 2;
  // On a toggle, hovering previews the opposite state: a selected button loses its highlight under
  // the pointer and an unselected one gains it. Other buttons light up when pressed, selected or
  // hovered.
  const bool highlight = FToggle ? (MDown || (FDown != Enter)) : (MDown || FDown || Enter);
  const double d = static_cast<double>(ColorLuminance(FbgColor)) - LightThreshold;
  // Grey for the unlit icon and caption, chosen against the background. A luminance 40 below the
  // threshold gives 255 - 20 = 235, a light grey; 40 above it gives 80, a dark one.
  const int g =
      d < 0 ? 255 - static_cast<int>(std::trunc(-d / 2)) : static_cast<int>(std::trunc(d * 2));
  const TAlphaColor rest = 0xFF000000u | (uint32_t(g) << 16) | (uint32_t(g) << 8) | uint32_t(g);

  FillRect(p, QRectF(0, 0, W, H), FbgColor, 1);
  // With equal foreground and background, icon, dot and caption are skipped and the button is a
  // plain swatch.
  if (FbgColor != FfgColor) {
    const qreal shift = MDown ? PressShift : 0;
    const QImage icon = MapPixels(FBitmap, TPixelRule::Tint, highlight ? FfgColor : rest);
    if (!icon.isNull()) {
      p.setOpacity(1);
      p.drawImage(QRectF(L + shift, shift, H, H), icon);
    }
    if (FColorDot) {
      p.setOpacity(1);
      p.setPen(Qt::NoPen);
      p.setBrush(ToQColor(FfgColor));
      // The dot lies in the top left corner of the face, not of the icon square: for H = 60 it
      // spans 6 to 12 both ways, plus the press shift.
      p.drawEllipse(QRectF(QPointF(0.1 * H + shift, 0.1 * H + shift),
                           QPointF(0.2 * H + shift, 0.2 * H + shift)));
    }
    if (!FText.isEmpty()) {
      p.setOpacity(1);
      p.setPen(ToQColor(highlight ? FfgColor : rest));
      const QRectF area = CaptionRect(W, H, shift);
      CaptionDraw(p, area, Qt::AlignHCenter, CaptionFit(FText, area, H));
    }
  }
  // The veil has the background's own colour, so a disabled button fades halfway into its face.
  if (!isEnabled()) FillRect(p, QRectF(0, 0, W, H), FbgColor, DisabledIOSVeil);
}

void TFlatBtn::Execute() {
  // The handler may rebuild or delete this button; it runs from a copy.
  QPointer<TFlatBtn> self(this);
  if (TExecuteEvent handler = FOnExecute) handler(this);
  // Listeners are told after the handler has returned, and not at all if it deleted the button.
  if (!self.isNull()) Q_EMIT Executed(this);
}

// Accepting TouchBegin makes Qt send the rest of the sequence here and keeps it from turning the
// touch into mouse events.
bool TFlatBtn::event(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
      AEvent->accept();
      return true;
    case QEvent::TouchCancel:
      Enter = false;
      MDown = false;
      update();
      AEvent->accept();
      return true;
    case QEvent::TouchEnd: {
      auto* te = static_cast<QTouchEvent*>(AEvent);
      te->accept();
      // A tap: the touch ends over the button.
      const bool tap = te->pointCount() > 0 && rect().contains(te->point(0).position().toPoint());
      QPointer<TFlatBtn> self(this);
      if (tap) Execute();
      if (self.isNull()) return true;
      Enter = false;
      // Reached only if the button outlived its handler. A touch leaves neither hover nor press
      // behind.
      MDown = false;
      update();
      return true;
    }
    default:
      return QWidget::event(AEvent);
  }
}

void TFlatBtn::enterEvent(QEnterEvent*) {
  Enter = true;
  update();
}

void TFlatBtn::leaveEvent(QEvent*) {
  Enter = false;
  MDown = false;
  update();
}

// A popup closed under the pointer gets no leave: start the next opening without hover.
void TFlatBtn::hideEvent(QHideEvent*) {
  Enter = false;
  MDown = false;
}

void TFlatBtn::mousePressEvent(QMouseEvent* AEvent) {
  // Accepted before the touch test, so that even an ignored press does not travel on to the parent
  // widget.
  AEvent->accept();
  if (IsFromTouch(AEvent)) return;
  MDown = true;
  update();
}

// While a button is held the toolkit grabs the pointer and defers enter and leave; follow
// the pointer here so that leaving cancels the press and entering again does not restore it.
void TFlatBtn::mouseMoveEvent(QMouseEvent* AEvent) {
  if (IsFromTouch(AEvent)) return;
  const bool inside = rect().contains(AEvent->position().toPoint());
  // Returns when nothing would change: inside and already hovered, or outside with both flags
  // clear. Dragging out clears both flags; dragging back in sets Enter but leaves MDown false, so
  // the release does nothing.
  if (inside ? Enter : !(Enter || MDown)) return;
  Enter = inside;
  MDown = MDown && inside;
  update();
}

void TFlatBtn::mouseReleaseEvent(QMouseEvent* AEvent) {
  AEvent->accept();
  if (IsFromTouch(AEvent)) return;
  const bool wasDown = MDown;
  // Cleared before Execute, so a repaint during the handler no longer shows the button pressed.
  // The handler runs only if the press was still held and the release is inside.
  MDown = false;
  const bool inside = rect().contains(AEvent->position().toPoint());
  QPointer<TFlatBtn> self(this);
  if (wasDown && inside) Execute();
  if (!self.isNull()) update();
}
