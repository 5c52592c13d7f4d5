// Small controls of the setup dialog: an opaque colour box, a picture box that shows a QImage
// the dialog draws into, a continuous track bar, and the clickable page selectors.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include "model/YnkTypes.h"

// A button showing one colour; a click opens the colour picker. Only opaque colours: every
// colour set or picked gets alpha FF. Starts white. Emits Changed when the colour changes
// through the picker or SetColor.
class TColorBox : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorBox(QWidget* AParent = nullptr);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor AColor);
  // Opens the picker modally; a new pick goes through SetColor.
  void PickColor();

 Q_SIGNALS:
  void Changed();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TAlphaColor FColor = 0xFFFFFFFF;
};

// Shows Bitmap() at the top-left corner; the bitmap has the control's size at creation.
class TPictureBox : public QWidget {
 public:
  TPictureBox(int AWidth, int AHeight, QWidget* AParent = nullptr);
  QImage& Bitmap() { return FBitmap; }
  const QImage& Bitmap() const { return FBitmap; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  QImage FBitmap;
};

// A horizontal track bar holding a continuous value in [AMin, AMax]. A value set from code is
// kept exactly (only clamped); dragging or the keys set it in steps of 1/Resolution.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  static constexpr int Resolution = 100;
  TTrackBar(double AMin, double AMax, QWidget* AParent = nullptr);
  double Value() const { return FValue; }
  void SetValue(double AValue);

 Q_SIGNALS:
  void Changed();

 private:
  double FMin;
  double FMax;
  double FValue;
};

// One entry of the left column: a caption on a band that is filled while its page is shown.
class TPageSelector : public QLabel {
  Q_OBJECT
 public:
  TPageSelector(int ATag, const QString& ACaption, QWidget* AParent = nullptr);
  int Tag() const { return FTag; }
  bool Filled() const { return FFilled; }
  void SetFilled(bool AFilled);

 Q_SIGNALS:
  void Clicked(int ATag);

 protected:
  void mousePressEvent(QMouseEvent* AEvent) override;

 private:
  int FTag;
  bool FFilled = false;
};
