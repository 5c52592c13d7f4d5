// TFlatBtn: the square button of the popup grid.
//
// Flat kinds (mtSingle, mtDouble, mtPicture, mtSmallSingle, mtSmallDouble): a flat face in
// bgColor with a one-colour icon (only the icon's alpha is used; it is redrawn white on dark
// faces and grey on light ones), a caption in the bottom-left corner, a hover shade, a
// 2-pixel shift while pressed and a selected look while Down. Colour buttons (caption
// beginning with "#") show a check mark when Down; RainbowColor as face paints diagonal
// rainbow stripes. iOS kinds (mtiOS, mtSmalliOS, mtSmalliOSDouble): a face in bgColor with
// the icon and caption tinted fgColor when highlighted and an optional colour dot.
//
// The kind sets the requested size (a parent layout may override it; painting always uses
// the actual size). Setters store and schedule a repaint; the owner sets Down (the button
// never changes it itself). A mouse click counts only when press and release both happen on
// the button without the pointer leaving in between; a touch tap counts on release over the
// button. A click calls OnExecute and emits Executed, both with the button as sender.
// Missing icon or check-mark pictures are not errors: the icon keeps its previous content.
// GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "controls/FlatBtnCommon.h"
#include "model/YnkTypes.h"

enum TFlatBtnType {
  mtSingle,
  mtDouble,
  mtPicture,
  mtSmallSingle,
  mtSmallDouble,
  mtiOS,
  mtSmalliOS,
  mtSmalliOSDouble
};

inline constexpr TAlphaColor FlatBtnBlue = 0xFF1BA1E2;
inline constexpr TAlphaColor FlatBtnGreen = 0xFF339933;
inline constexpr TAlphaColor IOSGrey = 0xFFC7C7CC;
inline constexpr TAlphaColor IOSBlue = 0xFF34AADC;
// Stripe colours of the rainbow face (the same seven as CycleColors).
inline constexpr std::array<TAlphaColor, 7> RainbowPalette = CycleColors;

// The check marks drawn on a selected colour button: FBCHECKEDS (60x60) and FBCHECKEDL
// (90x90), loaded at first use; empty when the picture is missing.
const QImage& CheckedSmall();
const QImage& CheckedLarge();

class TFlatBtn : public QWidget {
  Q_OBJECT

 public:
  using TExecuteEvent = std::function<void(TFlatBtn*)>;

  static constexpr int DoubleGap = 10;
  static constexpr int SmallHeight = 60;
  static constexpr int NormalHeight = 90;
  static constexpr int PressShift = 2;
  static constexpr int Padding = 5;
  static constexpr qreal FlatOpacity = 0.9;

  explicit TFlatBtn(QWidget* AParent = nullptr);

  TFlatBtnType FlatBtnType() const { return FFlatBtnType; }
  // Applied on every write: size request, face colour (white, IOSGrey or FlatBtnBlue) and
  // painting style; mtPicture also makes the icon a cleared square of the button's height.
  void SetFlatBtnType(TFlatBtnType Value);

  // Color and bgColor are the same value.
  TAlphaColor Color() const { return FbgColor; }
  void SetColor(TAlphaColor Value);
  TAlphaColor bgColor() const { return FbgColor; }
  void SetbgColor(TAlphaColor Value) { SetColor(Value); }
  TAlphaColor fgColor() const { return FfgColor; }
  void SetfgColor(TAlphaColor Value);
  // The icon; setting copies the image.
  const QImage& bgBitmap() const { return FBitmap; }
  void SetbgBitmap(const QImage& Value);
  // Loads the picture ":/pictures/<rn>.png", drawn for the button's device pixel ratio, into the
  // icon; keeps the old icon when missing.
  void BgBitmapResSet(const QString& rn);
  const QString& Text() const { return FText; }
  void SetText(const QString& Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool isToggle() const { return FToggle; }
  void SetisToggle(bool Value);
  bool isColorDot() const { return FColorDot; }
  void SetisColorDot(bool Value);
  const TExecuteEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(TExecuteEvent Value) { FOnExecute = std::move(Value); }

  // Pointer state, as the painting sees it.
  bool isEnter() const { return Enter; }
  bool isMDown() const { return MDown; }

  const TBtnStamp& Stamp() const { return FStamp; }
  void SetStamp(const TBtnStamp& AStamp) { FStamp = AStamp; }

  // Schedules a repaint.
  void Repaint() { update(); }

  QSize sizeHint() const override { return FHintSize; }

 Q_SIGNALS:
  void Executed(TFlatBtn* ASender);

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

 private:
  void PaintFlat(QPainter& p) const;
  void PaintIOS(QPainter& p) const;
  void Execute();
  bool IsIOS() const;

  TFlatBtnType FFlatBtnType = mtSmallSingle;
  TAlphaColor FbgColor = FlatBtnBlue;
  TAlphaColor FfgColor = IOSBlue;
  QImage FBitmap;
  QString FText;
  TExecuteEvent FOnExecute;
  bool FToggle = false;
  bool Enter = false;
  bool MDown = false;
  bool FDown = false;
  bool FColorDot = false;
  QSize FHintSize;
  TBtnStamp FStamp;
};
