/*
 * Four small widgets that paint or track one value each and report through signals. The colour box
 * and the track bar store their value first and then emit Changed, so a handler reads the new
 * value. Setting the value already held emits nothing. The picture box and the page selector leave
 * their state to the code that uses them.
 */
#include "setup/FrmSetupWidgets.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor Opaque = 0xFF000000u;
}

// ---- TColorBox ----

TColorBox::TColorBox(QWidget* AParent) : QPushButton(AParent) {
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  // Matches the white FColor starts with: SetColor returns early for white and would not set this
  // text.
  setToolTip(QStringLiteral("#FFFFFF"));
  connect(this, &QPushButton::clicked, this, &TColorBox::PickColor);
}

void TColorBox::SetColor(TAlphaColor AColor) {
  // Alpha is forced before the comparison, so a colour differing only in alpha is no change:
  // 0x00FF0000 becomes 0xFFFF0000.
  const TAlphaColor c = AColor | Opaque;
  if (c == FColor) return;
  FColor = c;
  setToolTip(QColor::fromRgb(FColor).name(QColor::HexRgb).toUpper());
  update();
  Q_EMIT Changed();
}

void TColorBox::PickColor() {
  // No alpha choice: the settings keep opaque colours only.
  QColorDialog dlg(QColor::fromRgb(FColor), this);
  dlg.setObjectName(QStringLiteral("ColorPicker"));
  dlg.setOption(QColorDialog::ShowAlphaChannel, false);
  if (dlg.exec() != QDialog::Accepted) return;
  SetColor(static_cast<TAlphaColor>(dlg.selectedColor().rgb()));
}

void TColorBox::paintEvent(QPaintEvent* /*AEvent*/) {
  QPainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  const QRect swatch = rect().adjusted(4, 4, -4, -4);
  // Fading mixes 45% of each channel with 55% of a 0.85 grey: black rises to about 0.47, white
  // drops to about 0.92.
  QColor c = QColor::fromRgb(FColor);
  if (!isEnabled()) {
    // A disabled box still shows its colour, faded, so the user sees what is kept.
    c = QColor::fromRgbF(c.redF() * 0.45f + 0.55f * 0.85f, c.greenF() * 0.45f + 0.55f * 0.85f,
                         c.blueF() * 0.45f + 0.55f * 0.85f);
  }
  p.fillRect(swatch, c);
  p.setPen(QColor(isEnabled() ? 0x55 : 0xAA, isEnabled() ? 0x55 : 0xAA, isEnabled() ? 0x55 : 0xAA));
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    QPen focus(palette().color(QPalette::Highlight), 2);
    p.setPen(focus);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

// ---- TPictureBox ----

TPictureBox::TPictureBox(int AWidth, int AHeight, QWidget* AParent)
    : QWidget(AParent), FBitmap(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied) {
  // QImage leaves new pixels uninitialised, so they are cleared before a first paint can show
  // them.
  FBitmap.fill(Qt::transparent);
  setFixedSize(AWidth, AHeight);
}

void TPictureBox::paintEvent(QPaintEvent* /*AEvent*/) {
  QPainter p(this);
  p.drawImage(0, 0, FBitmap);
}

// ---- TTrackBar ----

TTrackBar::TTrackBar(double AMin, double AMax, QWidget* AParent)
    : QSlider(Qt::Horizontal, AParent), FMin(AMin), FMax(AMax), FValue(AMin) {
  // Positions are hundredths of the value: 0.5 to 10 becomes 50 to 1000. Range and start are set
  // before the connect below, so construction emits no Changed.
  setRange(static_cast<int>(std::lround(AMin * Resolution)),
           static_cast<int>(std::lround(AMax * Resolution)));
  // One arrow key press moves the value by 1.0, a page step by 10.
  setSingleStep(Resolution);
  setPageStep(10 * Resolution);
  setValue(minimum());
  // Only the user moves the slider here; SetValue keeps the exact value and blocks this.
  connect(this, &QSlider::valueChanged, this, [this](int APos) {
    // Clamped because rounded range ends can fall outside the limits: a minimum of 0.004 gives
    // position 0.
    FValue = std::clamp(static_cast<double>(APos) / Resolution, FMin, FMax);
    Q_EMIT Changed();
  });
}

void TTrackBar::SetValue(double AValue) {
  if (!std::isfinite(AValue)) AValue = FMin;
  const double v = std::clamp(AValue, FMin, FMax);
  {
    // The blocker silences Changed as well, so its scope must end before the emit below. For 2.504
    // the slider stands at 250 while FValue keeps 2.504.
    const QSignalBlocker block(this);
    setValue(static_cast<int>(std::lround(v * Resolution)));
  }
  if (v == FValue) return;
  FValue = v;
  Q_EMIT Changed();
}

// ---- TPageSelector ----

TPageSelector::TPageSelector(int ATag, const QString& ACaption, QWidget* AParent)
    : QLabel(ACaption, AParent), FTag(ATag) {
  setCursor(Qt::PointingHandCursor);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFF999999u));
  setPalette(pal);
  SetFilled(false);
}

void TPageSelector::SetFilled(bool AFilled) {
  FFilled = AFilled;
  // Unfilled selectors let the column's own background show through.
  setAutoFillBackground(AFilled);
  update();
}

void TPageSelector::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton) {
    // A click only reports the tag; the fill stays as it is until SetFilled is called.
    Q_EMIT Clicked(FTag);
    AEvent->accept();
    return;
  }
  QLabel::mousePressEvent(AEvent);
}
