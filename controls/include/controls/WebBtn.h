// TYnk3WebBtn: the 30x30 toolbar button.
//
// It shows one of three pictures loaded by a base name N (":/pictures/<N>D.png" normal,
// "<N>C.png" pressed, "<N>H.png" pointer over) and, over it, an optional preview of the
// current pen: a colour dot, a line of the pen's thickness or a line in its dash style.
//
// Repaints are batched: setters store a value only when it changes and mark a repaint as
// pending; UpdateStart clears the mark and UpdateEnd rebuilds the displayed image when it is
// set (the mark stays, so a second UpdateEnd repaints again). A setter given the value it
// already has reloads nothing and requests nothing.
//
// A missing picture raises EYnkError (naming it) out of SetResname and everything that calls
// it (SetColor, SetWebBtnType, ParamSet); the button then keeps its previous name and pictures.
//
// A click (press and release on the button, any mouse button) calls the handler given to
// ParamSet and emits Clicked, both with the button as sender; the receiver reads the stamp.
// GUI thread only.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>

#include "controls/FlatBtnCommon.h"
#include "model/YnkTypes.h"

enum TWebBtnType { wbNormal, wbColor, wbThickness, wbDash };

// The toolbar button; a historical name (nothing of the web in it).
class TYnk3WebBtn : public QWidget {
  Q_OBJECT

 public:
  using TClickEvent = std::function<void(TYnk3WebBtn*)>;

  static constexpr int PictureSize = 30;
  // The plain face behind the previews and the face of the rainbow colour.
  static constexpr const char* DefaultFace = "MTDEF30";
  static constexpr const char* RainbowFace = "MTRBOW30";

  explicit TYnk3WebBtn(QWidget* AParent = nullptr);

  TWebBtnType WebBtnType() const { return FWebBtnType; }
  void SetWebBtnType(TWebBtnType Value);
  const QString& Resname() const { return FResName; }
  void SetResname(const QString& Value);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor Value);
  float Thickness() const { return FThickness; }
  void SetThickness(float Value);
  TStrokeDash Dash() const { return FDash; }
  void SetDash(TStrokeDash Value);

  // 0 normal, 1 pressed, 2 pointer over.
  int BtnMode() const { return FBtnMode; }
  bool IsUpdatePending() const { return isUpdate; }
  bool HasClickEvent() const { return static_cast<bool>(FEvMouseClick); }
  // The three state pictures and the image shown (rebuilt by every repaint).
  const QImage& BmpDefault() const { return FBmpDefault; }
  const QImage& BmpDown() const { return FBmpDown; }
  const QImage& BmpHover() const { return FBmpHover; }
  const QImage& DisplayedImage() const { return FDisplay; }

  // What the button shows, as set by the builders (and ParamCmd).
  const TBtnStamp& Stamp() const { return FStamp; }
  void SetStamp(const TBtnStamp& AStamp) { FStamp = AStamp; }

  void UpdateStart();
  void UpdateEnd();

  // UpdateStart; the type; the value; the handler; UpdateEnd; shown. The forms with a point
  // move the button there (parent coordinates) first.
  void ParamSet(TClickEvent AClickEvent, const QString& AResName);
  void ParamSet(TClickEvent AClickEvent, TAlphaColor AColor);
  void ParamSet(TClickEvent AClickEvent, float AThickness);
  void ParamSet(TClickEvent AClickEvent, TStrokeDash ADash);
  void ParamSet(QPointF APoint, TClickEvent AClickEvent, const QString& AResName);
  void ParamSet(QPointF APoint, TClickEvent AClickEvent, TAlphaColor AColor);
  void ParamSet(QPointF APoint, TClickEvent AClickEvent, float AThickness);
  void ParamSet(QPointF APoint, TClickEvent AClickEvent, TStrokeDash ADash);
  // Stamp := ATag, then ParamSet.
  void ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, const QString& AResName);
  void ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, TAlphaColor AColor);
  void ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, float AThickness);
  void ParamCmd(TClickEvent AClickEvent, const TBtnStamp& ATag, TStrokeDash ADash);
  // Back to a plain MTDEF30 button without handler, hidden. Does not repaint: the old image
  // stays until the next ParamSet.
  void ParamDelete();
  // Clears the displayed image to transparent (a blank toolbar cell); nothing else changes.
  void DisplayClear();

  QSize sizeHint() const override { return {PictureSize, PictureSize}; }

 Q_SIGNALS:
  void Clicked(TYnk3WebBtn* ASender);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  void Repaint();
  // The three pictures of AName for the screen's ratio; EYnkError when one is missing.
  void PicturesLoad(const QString& AName);
  void ModeSet(int AMode);

  TWebBtnType FWebBtnType = wbNormal;
  QImage FBmpDefault;
  QImage FBmpDown;
  QImage FBmpHover;
  QString FResName;
  qreal FRatio = 1.0;  // the device pixel ratio the pictures were loaded for
  TAlphaColor FColor = 0;
  float FThickness = 0.0f;
  TStrokeDash FDash = TStrokeDash::Solid;
  int FBtnMode = 0;
  TClickEvent FEvMouseClick;
  bool isUpdate = false;
  // A press on the button that has not left it yet; only such a press makes a click.
  bool isPressed = false;
  QImage FDisplay;
  TBtnStamp FStamp;
};
