/*
 * Fills flat buttons and web buttons with captions, colours and icons for pen colours, widths,
 * dash styles, kinds, stocked pens and commands. The value builders first compare a stamp of the
 * requested value with the one the button holds: on a match a flat button has at most its Down
 * state changed, otherwise it is rebuilt and stamped at the end. Icons are painted into a fresh
 * transparent image that is then handed to the button. The two command builders choose the face by
 * tag, reusing the value builders or the web button's ParamSet overloads, and leave a command
 * stamp behind.
 */
#include "controls/FlatBtnBuilders.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "controls/FlatBtnMng.h"
#include "model/KindTraits.h"
#include "platform/ColorHsl.h"
#include "render/Render.h"

namespace {

constexpr TAlphaColor IconWhite = 0xFFFFFFFF;
// Marker thumbnails of stocked pens: white at alpha 136, so they read as translucent.
constexpr TAlphaColor IconTranslucent = 0x88FFFFFF;

QImage ClearedIcon() {
  QImage img(FlatIconSize, FlatIconSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so the fill is needed before painting on it.
  img.fill(Qt::transparent);
  return img;
}

// The caller keeps icon alive and calls p.end() before handing the image to a button, so that no
// painter is still active on it.
void BeginIcon(QPainter& p, QImage& icon) {
  p.begin(&icon);
  p.setRenderHint(QPainter::Antialiasing);
}

// Updates Down alone, for a button that already shows the requested value.
void DownOnly(TFlatBtn* AFlatBtn, bool ADown) {
  if (AFlatBtn->Down() != ADown) AFlatBtn->SetDown(ADown);
}

// Ends a rebuild: the button remembers what it now shows, then paints once.
void StampCommit(TFlatBtn* AFlatBtn, const TBtnStamp& AStamp, bool ADown) {
  AFlatBtn->SetStamp(AStamp);
  AFlatBtn->SetDown(ADown);
  AFlatBtn->Repaint();
}

// Line from (10, 30) to (50, 30) across the icon.
const QLineF IconLine(QPointF(10, 30), QPointF(50, 30));

// The line of a dash style's icon. Dash-dot gets the length of a dash, a dot and a dash: at the
// common length its second dash is cut to a dot, and it looks like dash-dot-dot.
QLineF DashIconLine(TStrokeDash ADash) {
  // Qt measures dashes in pen widths, and dash-dot repeats dash 4, gap 2, dot 1, gap 2. With the
  // 4-pixel pen the usual 40 pixels are 10 widths, leaving 1 for the second dash; 52 pixels are 13
  // widths, which fits 4 + 2 + 1 + 2 + 4.
  return ADash == TStrokeDash::DashDot ? QLineF(QPointF(4, 30), QPointF(56, 30)) : IconLine;
}

}  // namespace

// The order of the tests matters: a rainbow kind ignores AColor even if it is also in a later set.
// Kinds that match no test take AStock0Color.
TAlphaColor KindDisplayColor(TYnkType AYnkType, TAlphaColor AColor, TAlphaColor AStock0Color) {
  if (RainbowKinds.Contains(AYnkType)) return RainbowColor;
  if (DrawKinds.Contains(AYnkType) || AYnkType == YnkPointer0) return AColor;
  if (AYnkType == YnkPointer1) return ComplementColor(AColor);
  return AStock0Color;
}

QString KindResName(TYnkType AYnkType) {
  // The name is a string_view, so its length is passed on rather than relying on a terminating
  // zero.
  const std::string_view name = KindTraits(AYnkType).Picture;
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString KindCaption(TYnkType AYnkType) {
  if (PenKinds.Contains(AYnkType)) return QStringLiteral("Pen");
  if (MarkerKinds.Contains(AYnkType)) return QStringLiteral("Marker");
  return QStringLiteral("Pointer");
}

// The leading '#' is more than decoration: TFlatBtn::PaintFlat takes a caption starting with it
// for a colour button and shows the check mark when it is down. Alpha is masked off and zeros are
// padded, so 0xFF0080FF gives "#0080FF".
QString ColorCaption(TAlphaColor AColor) {
  if (AColor == RainbowColor) return QStringLiteral("#Rainbow");
  return QStringLiteral("#%1").arg(AColor & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

void SetColorCaption(TFlatBtn* AFlatBtn, TAlphaColor AColor) {
  AFlatBtn->SetText(ColorCaption(AColor));
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives "2" and 3.5 gives
// "4".
QString WidthCaption(float AWidth) {
  // QString::number ignores the locale: the same digits everywhere, and no separator is
  // needed for a whole number.
  return QString::number(std::nearbyint(static_cast<double>(AWidth)), 'f', 0);
}

void SetColorButton(TFlatBtn* AFlatBtn, TAlphaColor AColor, bool ADown) {
  const TBtnStamp stamp = TStampColor{AColor};
  if (AFlatBtn->Stamp() == stamp) return DownOnly(AFlatBtn, ADown);
  SetColorCaption(AFlatBtn, AColor);
  // Left empty: a selected colour button shows the 60-pixel check mark instead.
  AFlatBtn->SetbgBitmap(ClearedIcon());
  AFlatBtn->SetColor(AColor);
  StampCommit(AFlatBtn, stamp, ADown);
}

void SetWidthButton(TFlatBtn* AFlatBtn, float AWidth, bool ADown) {
  const TBtnStamp stamp = TStampWidth{AWidth};
  if (AFlatBtn->Stamp() == stamp) return DownOnly(AFlatBtn, ADown);
  AFlatBtn->SetText(WidthCaption(AWidth));
  QImage icon = ClearedIcon();
  QPainter p;
  BeginIcon(p, icon);
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(IconWhite));
  // The dot is drawn at true size: width 10 gives r = 5, a circle 10 pixels across. Width 1 would
  // give 0.5 and is raised to 1, so that the dot stays visible.
  qreal r = AWidth / 2.0;
  if (!(r >= 1)) r = 1;  // also NaN
  const qreal c = icon.width() / 2.0;
  p.drawEllipse(QRectF(QPointF(c - r, c - r), QPointF(c + r, c + r)));
  p.end();
  AFlatBtn->SetbgBitmap(icon);
  StampCommit(AFlatBtn, stamp, ADown);
}

void SetDashButton(TFlatBtn* AFlatBtn, TStrokeDash ADash, bool ADown) {
  const TBtnStamp stamp = TStampDash{ADash};
  if (AFlatBtn->Stamp() == stamp) return DownOnly(AFlatBtn, ADown);
  AFlatBtn->SetText(QString());
  QImage icon = ClearedIcon();
  QPainter p;
  BeginIcon(p, icon);
  p.setPen(QPen(ToQColor(IconWhite), 4, ToQtPenStyle(ADash), Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(DashIconLine(ADash));
  p.end();
  AFlatBtn->SetbgBitmap(icon);
  StampCommit(AFlatBtn, stamp, ADown);
}

void SetKindButton(TFlatBtn* AFlatBtn, TYnkType AYnkType, bool ADown) {
  const TBtnStamp stamp = TStampKind{AYnkType};
  if (AFlatBtn->Stamp() == stamp) return DownOnly(AFlatBtn, ADown);
  AFlatBtn->SetText(KindCaption(AYnkType));
  AFlatBtn->BgBitmapResSet(KindResName(AYnkType));
  StampCommit(AFlatBtn, stamp, ADown);
}

// SetResname throws if a picture cannot be loaded. The stamp is set last, so after such a failure
// the next call tries again instead of returning early.
void SetKindWebButton(TYnk3WebBtn* AWebBtn, TYnkType AYnkType) {
  const TBtnStamp stamp = TStampKind{AYnkType};
  if (AWebBtn->Stamp() == stamp) return;
  AWebBtn->UpdateStart();
  AWebBtn->SetResname(KindResName(AYnkType) + QStringLiteral("30"));
  AWebBtn->UpdateEnd();
  AWebBtn->SetStamp(stamp);
}

void SetStockButton(TFlatBtn* AFlatBtn, int AIndex, const TStockPen& APen, bool ADown,
                    TAlphaColor AStock0Color) {
  // AIndex is not drawn; it only makes the stamps of two slots with equal pens differ.
  const TBtnStamp stamp = TStampStock{AIndex, APen};
  if (AFlatBtn->Stamp() == stamp) return DownOnly(AFlatBtn, ADown);
  AFlatBtn->SetText(QString());
  AFlatBtn->SetColor(KindDisplayColor(APen.YnkType, APen.YnkColor, AStock0Color));
  const bool pointer = PointerKinds.Contains(APen.YnkType);
  const TAlphaColor stroke =
      (PenKinds.Contains(APen.YnkType) || pointer) ? IconWhite : IconTranslucent;
  QImage icon = ClearedIcon();
  QPainter p;
  BeginIcon(p, icon);
  if (pointer) {
    p.setPen(QPen(ToQColor(stroke), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(QPointF(20, 20), QPointF(40, 40)));
  } else {
    qreal w = APen.YnkWidth;
    // Thin pens keep their width and thicker ones are capped: 2 stays 2, 12 becomes 4.
    if (!(w <= 4)) w = 4;  // also NaN
    p.setPen(QPen(ToQColor(stroke), w, ToQtPenStyle(APen.YnkDash), Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(IconLine);
  }
  p.end();
  AFlatBtn->SetbgBitmap(icon);
  StampCommit(AFlatBtn, stamp, ADown);
}

void SetCommandButton(TFlatBtn* AFlatBtn, TTagCommand ATag, const TStockPen& APen,
                      TAlphaColor AColor, TFlatBtn::TExecuteEvent AClickEvent,
                      TFlatBtnMng* ARegister) {
  // Set before the switch because the width, dash and kind builders leave the background alone;
  // fcColor and fcClose replace it with their own.
  AFlatBtn->SetColor(AColor);
  AFlatBtn->setEnabled(ATag != fcNone);
  AFlatBtn->SetDown(false);
  if (ATag == fcNone) {
    AFlatBtn->SetText(QString());
    // Clearing a copy of the current bitmap keeps its size, which PaintFlat uses to choose the
    // check mark.
    QImage icon = AFlatBtn->bgBitmap();
    icon.fill(Qt::transparent);
    AFlatBtn->SetbgBitmap(icon);
    AFlatBtn->Repaint();
  } else {
    if (ARegister != nullptr) ARegister->Add(ATag, AFlatBtn);
    switch (ATag) {
      case fcColor:
        SetColorButton(AFlatBtn, APen.YnkColor, false);
        break;
      case fcWidth:
        SetWidthButton(AFlatBtn, APen.YnkWidth, false);
        break;
      case fcDash:
        SetDashButton(AFlatBtn, APen.YnkDash, false);
        break;
      case fcKind:
        SetKindButton(AFlatBtn, APen.YnkType, false);
        break;
      case fcClose:
        AFlatBtn->SetText(TagCommandCaption(fcClose));
        AFlatBtn->SetColor(0xFFFF0000);
        AFlatBtn->BgBitmapResSet(TagCommandIcon(fcClose));
        AFlatBtn->Repaint();
        break;
      default:
        AFlatBtn->SetText(TagCommandCaption(ATag));
        AFlatBtn->BgBitmapResSet(TagCommandIcon(ATag));
        AFlatBtn->Repaint();
        break;
    }
  }
  // Replaces the value stamp a builder may have just set, so a later call of a value builder on
  // this button does a full rebuild.
  AFlatBtn->SetStamp(TStampCommand{ATag});
  AFlatBtn->SetOnExecute(std::move(AClickEvent));
}

void SetCommandWebButton(TYnk3WebBtn* AWebBtn, TTagCommand ATag, const TStockPen& APen,
                         TYnk3WebBtn::TClickEvent AClickEvent, TFlatBtnMng& ARegister) {
  AWebBtn->setEnabled(ATag != fcNone);
  AWebBtn->UpdateStart();
  if (ATag == fcNone) {
    // DisplayClear does not set the update flag that UpdateStart has reset, so UpdateEnd below
    // does not repaint the old face over the cleared picture.
    AWebBtn->DisplayClear();
  } else {
    ARegister.Add(ATag, AWebBtn);
    switch (ATag) {
      case fcColor:
        // The type of the second argument selects the ParamSet overload, and with it the face:
        // colour, float width, dash style or picture name. Changing the type of a pen field could
        // silently select another one.
        AWebBtn->ParamSet(std::move(AClickEvent), APen.YnkColor);
        break;
      case fcWidth:
        AWebBtn->ParamSet(std::move(AClickEvent), APen.YnkWidth);
        break;
      case fcDash:
        AWebBtn->ParamSet(std::move(AClickEvent), APen.YnkDash);
        break;
      case fcKind:
        AWebBtn->ParamSet(std::move(AClickEvent), KindResName(APen.YnkType) + QStringLiteral("30"));
        break;
      default:
        AWebBtn->ParamSet(std::move(AClickEvent), TagCommandWebBase(ATag));
        break;
    }
  }
  AWebBtn->UpdateEnd();
  AWebBtn->SetStamp(TStampCommand{ATag});
}
