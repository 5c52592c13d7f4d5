#include "controls/WebBtn.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <cmath>
#include <utility>

#include "platform/Services.h"
#include "render/Render.h"

namespace {

// Limits of the preview line's pen width, in pixels of the 30x30 image.
constexpr qreal ThicknessMin = 1.0;
constexpr qreal ThicknessMax = 15.0;
constexpr qreal DashPreviewWidth = 2.2;
// Disabled controls of the toolkit the button mimics are drawn faded.
constexpr qreal DisabledOpacity = 0.6;

// Image y grows downwards, so the preview line rises from bottom left to top right, ending 6
// pixels from the edges.
const QPointF PreviewFrom(6, 24);
const QPointF PreviewTo(24, 6);

// PictureSize logical pixels square, at ARatio device pixels each.
QImage EmptyPicture(qreal ARatio = 1.0) {
  const int side = qRound(TYnk3WebBtn::PictureSize * ARatio);
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ARatio);
  img.fill(Qt::transparent);
  return img;
}

}  // namespace

TYnk3WebBtn::TYnk3WebBtn(QWidget* AParent)
    : QWidget(AParent),
      FBmpDefault(EmptyPicture()),
      FBmpDown(EmptyPicture()),
      FBmpHover(EmptyPicture()),
      FDisplay(EmptyPicture()) {
  resize(PictureSize, PictureSize);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

// Call this before the setters: called after them it would drop the mark they set, and UpdateEnd
// would do nothing.
void TYnk3WebBtn::UpdateStart() {
  isUpdate = false;
}

void TYnk3WebBtn::UpdateEnd() {
  if (isUpdate) Repaint();
}

void TYnk3WebBtn::SetWebBtnType(TWebBtnType Value) {
  if (Value == FWebBtnType) return;
  FWebBtnType = Value;
  // Previews are drawn over the plain face, so whatever picture was loaded before is replaced.
  if (Value != wbNormal) SetResname(QString::fromLatin1(DefaultFace));
  isUpdate = true;
}

void TYnk3WebBtn::SetResname(const QString& Value) {
  if (Value == FResName && FRatio == devicePixelRatioF()) return;
  PicturesLoad(Value);
  isUpdate = true;
}

void TYnk3WebBtn::PicturesLoad(const QString& AName) {
  // All three pictures load before anything is replaced: a missing one leaves the button as
  // it was, so asking for the same name again retries instead of being skipped as loaded.
  const qreal ratio = devicePixelRatioF();
  QImage def = LoadBitmapResource(AName + QLatin1Char('D'), ratio);
  QImage down = LoadBitmapResource(AName + QLatin1Char('C'), ratio);
  QImage hover = LoadBitmapResource(AName + QLatin1Char('H'), ratio);
  FResName = AName;
  FRatio = ratio;
  FBmpDefault = std::move(def);
  FBmpDown = std::move(down);
  FBmpHover = std::move(hover);
}

void TYnk3WebBtn::SetColor(TAlphaColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // The face follows the colour whatever the button type is: RainbowColor has its own picture,
  // every other colour the plain one.
  SetResname(QString::fromLatin1(Value == RainbowColor ? RainbowFace : DefaultFace));
  isUpdate = true;
}

void TYnk3WebBtn::SetThickness(float Value) {
  // NaN compares unequal to everything, so it always counts as a change.
  if (Value == FThickness) return;
  FThickness = Value;
  isUpdate = true;
}

void TYnk3WebBtn::SetDash(TStrokeDash Value) {
  if (Value == FDash) return;
  FDash = Value;
  isUpdate = true;
}

void TYnk3WebBtn::ParamSet(TClickEvent AClickEvent, const QString& AResName) {
  UpdateStart();
  SetWebBtnType(wbNormal);
  SetResname(AResName);
  FEvMouseClick = std::move(AClickEvent);
  UpdateEnd();
  setVisible(true);
}

void TYnk3WebBtn::ParamSet(TClickEvent AClickEvent, TAlphaColor AColor) {
  UpdateStart();
  // The type goes before the colour: SetWebBtnType loads the plain face and would overwrite the
  // rainbow face that SetColor may choose.
  SetWebBtnType(wbColor);
  SetColor(AColor);
  FEvMouseClick = std::move(AClickEvent);
  UpdateEnd();
  setVisible(true);
}

void TYnk3WebBtn::ParamSet(TClickEvent AClickEvent, float AThickness) {
  UpdateStart();
  SetWebBtnType(wbThickness);
  SetThickness(AThickness);
  FEvMouseClick = std::move(AClickEvent);
  UpdateEnd();
  setVisible(true);
}

void TYnk3WebBtn::ParamSet(TClickEvent AClickEvent, TStrokeDash ADash) {
  UpdateStart();
  SetWebBtnType(wbDash);
  SetDash(ADash);
  FEvMouseClick = std::move(AClickEvent);
  UpdateEnd();
  setVisible(true);
}

void TYnk3WebBtn::ParamSet(QPointF APoint, TClickEvent AClickEvent, const QString& AResName) {
  // toPoint rounds to whole pixels, so an x of 10.6 becomes 11.
  move(APoint.toPoint());
  ParamSet(std::move(AClickEvent), AResName);
}

void TYnk3WebBtn::ParamSet(QPointF APoint, TClickEvent AClickEvent, TAlphaColor AColor) {
  move(APoint.toPoint());
  ParamSet(std::move(AClickEvent), AColor);
}

void TYnk3WebBtn::ParamSet(QPointF APoint, TClickEvent AClickEvent, float AThickness) {
  move(APoint.toPoint());
  ParamSet(std::move(AClickEvent), AThickness);
}

void TYnk3WebBtn::ParamSet(QPointF APoint, TClickEvent AClickEvent, TStrokeDash ADash) {
  move(APoint.toPoint());
  ParamSet(std::move(AClickEvent), ADash);
}

void TYnk3WebBtn::ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag,
                           const QString& AResName) {
  FStamp = ATag;
  ParamSet(std::move(AClickEvent), AResName);
}

void TYnk3WebBtn::ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, TAlphaColor AColor) {
  // The stamp is stored on every call, even when the setters find nothing changed and no rebuild
  // follows.
  FStamp = ATag;
  ParamSet(std::move(AClickEvent), AColor);
}

void TYnk3WebBtn::ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, float AThickness) {
  FStamp = ATag;
  ParamSet(std::move(AClickEvent), AThickness);
}

void TYnk3WebBtn::ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, TStrokeDash ADash) {
  FStamp = ATag;
  ParamSet(std::move(AClickEvent), ADash);
}

void TYnk3WebBtn::ParamDelete() {
  SetWebBtnType(wbNormal);
  SetResname(QString::fromLatin1(DefaultFace));
  FEvMouseClick = nullptr;
  setVisible(false);
}

// Only the composed image is blanked; the state pictures stay loaded, so the next Repaint brings
// the face back.
void TYnk3WebBtn::DisplayClear() {
  FDisplay = EmptyPicture();
  update();
}

void TYnk3WebBtn::Repaint() {
  const QImage& state = FBtnMode == 1 ? FBmpDown : FBtnMode == 2 ? FBmpHover : FBmpDefault;
  // Drawn at the pictures' ratio: the previews are as sharp as the faces.
  QImage img = EmptyPicture(FRatio);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The pictures are drawn for 30x30; any other size is fitted so the previews stay aligned.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QRectF(0, 0, PictureSize, PictureSize), state);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  switch (FWebBtnType) {
    case wbNormal:
      break;
    case wbColor:
      p.setPen(Qt::NoPen);
      p.setBrush(ToQColor(FColor));
      p.drawEllipse(QRectF(QPointF(6, 6), QPointF(24, 24)));
      break;
    case wbThickness: {
      qreal w = FThickness / 3.0;
      if (!(w >= ThicknessMin)) w = ThicknessMin;  // also NaN
      if (w > ThicknessMax) w = ThicknessMax;
      QPen pen(QColor(255, 255, 255), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
      p.drawLine(PreviewFrom, PreviewTo);
      break;
    }
    case wbDash: {
      QPen pen(QColor(255, 255, 255), DashPreviewWidth, ToQtPenStyle(FDash), Qt::FlatCap,
               Qt::RoundJoin);
      p.setPen(pen);
      p.drawLine(PreviewFrom, PreviewTo);
      break;
    }
  }
  p.end();
  FDisplay = std::move(img);
  update();
}

void TYnk3WebBtn::ModeSet(int AMode) {
  FBtnMode = AMode;
  // Setting the mark here makes UpdateEnd rebuild unconditionally, since the state picture depends
  // on FBtnMode.
  isUpdate = true;
  UpdateEnd();
}

void TYnk3WebBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!isEnabled()) p.setOpacity(DisabledOpacity);
  // FDisplay is stretched to the widget's actual size, and fading happens here, so enabling or
  // disabling needs no rebuild.
  p.drawImage(QRectF(0, 0, width(), height()), FDisplay);
}

void TYnk3WebBtn::enterEvent(QEnterEvent*) {
  ModeSet(2);
}

void TYnk3WebBtn::leaveEvent(QEvent*) {
  isPressed = false;
  ModeSet(0);
}

void TYnk3WebBtn::mousePressEvent(QMouseEvent* AEvent) {
  AEvent->accept();
  isPressed = true;
  ModeSet(1);
}

// While a button is held the toolkit grabs the pointer and defers enter and leave; follow
// the pointer here so that dragging off the button cancels the press, as leaving does.
void TYnk3WebBtn::mouseMoveEvent(QMouseEvent* AEvent) {
  const bool inside = rect().contains(AEvent->position().toPoint());
  // Acting only on a crossing of the edge avoids a rebuild for every move. Coming back shows the
  // hover picture but leaves isPressed false, so that release is no click.
  if (!inside && FBtnMode != 0) {
    isPressed = false;
    ModeSet(0);
  } else if (inside && FBtnMode == 0) {
    ModeSet(2);
  }
}

void TYnk3WebBtn::mouseReleaseEvent(QMouseEvent* AEvent) {
  AEvent->accept();
  const bool inside = rect().contains(AEvent->position().toPoint());
  const bool click = isPressed && inside;
  isPressed = false;
  // Pointer state is settled before the handler runs, so a ParamSet made inside it already draws
  // the released look.
  FBtnMode = inside ? 2 : 0;
  if (click) {
    // The handler may reconfigure or hide this button, replacing the handler itself, so it
    // runs from a copy; a button deleted by its handler is not touched afterwards.
    QPointer<TYnk3WebBtn> self(this);
    if (TClickEvent handler = FEvMouseClick) handler(this);
    if (self.isNull()) return;
    Q_EMIT Clicked(this);
    if (self.isNull()) return;
  }
  // Forces the rebuild that replaces the pressed picture, even if the handler changed nothing.
  isUpdate = true;
  UpdateEnd();
}

bool TYnk3WebBtn::event(QEvent* AEvent) {
  // On a screen of another ratio the pictures are loaded again for it.
  if (AEvent->type() == QEvent::ScreenChangeInternal && !FResName.isEmpty() &&
      FRatio != devicePixelRatioF()) {
    PicturesLoad(FResName);
    Repaint();
  }
  return QWidget::event(AEvent);
}

void TYnk3WebBtn::changeEvent(QEvent* AEvent) {
  if (AEvent->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(AEvent);
}
