// Flat button captions fit their cells: every caption the builders make, at the popup's
// 60-pixel cells and the 90-pixel kinds, and the rainbow caption over its stripes.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

#include "ControlsTestUtil.h"
#include "controls/FlatBtn.h"
#include "controls/FlatBtnBuilders.h"
#include "controls/FlatBtnCommon.h"
#include "controls/FlatBtnPaint.h"

namespace {

using namespace flatbtn;

// The caption rectangle of a button of AWidth x AHeight (insets 6 and 3).
QRectF CaptionArea(qreal AWidth, qreal AHeight) {
  return QRectF(QPointF(6, 3), QPointF(AWidth - 6, AHeight - 3));
}

std::vector<QString> BuilderCaptions() {
  std::vector<QString> out;
  for (TAlphaColor c :
       {RainbowColor, 0xFFFFFFFFu, 0xFF888888u, 0xFF000000u, 0xFFDDDDDDu, 0xFF0051A1u, 0xFFE03C31u})
    out.push_back(ColorCaption(c));
  for (int t = 0; t < YnkTypeCount; ++t) out.push_back(KindCaption(static_cast<TYnkType>(t)));
  for (float w : {1.f, 8.f, 25.f, 99.f, 100.f}) out.push_back(WidthCaption(w));
  for (int c = 0; c < TagCommandCount; ++c) {
    const QString caption = TagCommandCaption(static_cast<TTagCommand>(c));
    if (!caption.isEmpty()) out.push_back(caption);
  }
  return out;
}

std::unique_ptr<TFlatBtn> RainbowCell(const QString& AText) {
  auto btn = std::make_unique<TFlatBtn>();
  btn->SetFlatBtnType(mtSingle);
  btn->resize(60, 60);
  btn->SetColor(RainbowColor);
  btn->SetText(AText);
  return btn;
}

}  // namespace

TEST(FlatBtnCaption, EveryBuilderCaptionFitsItsCellUncut) {
  for (const QSizeF cell : {QSizeF(60, 60), QSizeF(90, 90), QSizeF(130, 60)}) {
    const QRectF area = CaptionArea(cell.width(), cell.height());
    for (const QString& text : BuilderCaptions()) {
      const TCaptionFit fit = CaptionFit(text, area, cell.height());
      const QRectF used =
          QFontMetricsF(fit.Font).boundingRect(area, Qt::AlignLeft | CaptionFlags, fit.Text);
      EXPECT_EQ(fit.Text, text) << "shortened in a " << cell.width() << " cell";
      EXPECT_LE(used.width(), area.width()) << text.toStdString() << " at " << cell.width();
      EXPECT_LE(used.height(), area.height()) << text.toStdString() << " at " << cell.width();
      EXPECT_GE(fit.Font.pixelSize(), CaptionMinPixels) << text.toStdString();
      EXPECT_LE(fit.Font.pixelSize(), qRound(0.16 * cell.height())) << text.toStdString();
    }
  }
  // A caption that fits keeps the full size of the design.
  EXPECT_EQ(CaptionFit(QStringLiteral("Pen"), CaptionArea(60, 60), 60).Font.pixelSize(), 10);
}

TEST(FlatBtnCaption, ACaptionTooLongForAnySizeIsElidedToTheCell) {
  const QRectF area = CaptionArea(60, 60);
  const TCaptionFit fit = CaptionFit(QStringLiteral("Supercalifragilistic"), area, 60);
  EXPECT_EQ(fit.Font.pixelSize(), CaptionMinPixels);
  EXPECT_TRUE(fit.Text.endsWith(QChar(0x2026))) << fit.Text.toStdString();
  EXPECT_LE(QFontMetricsF(fit.Font).horizontalAdvance(fit.Text), area.width());
}

// Rendered as the popup shows it: the caption's letters are all there (the old drawing was
// clipped at the caption rectangle, which cut the last letter off), and a dark rim sets the
// white letters off from the light stripes.
TEST(FlatBtnCaption, RainbowCaptionIsWholeAndRimmedOverTheStripes) {
  const QString text = QStringLiteral("#Rainbow");
  const auto plain = RainbowCell(QString());
  const auto captioned = RainbowCell(text);
  const QImage bare = ctest::Grab(plain.get());
  const QImage img = ctest::Grab(captioned.get());
  ynktest::DumpImage(img, QStringLiteral("rainbow_caption"));
  int whiter = 0;
  int darkLeft = 60;
  int darkRight = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const int d = qGray(img.pixel(x, y)) - qGray(bare.pixel(x, y));
      if (d > 40) ++whiter;
      if (d < -40) {
        darkLeft = std::min(darkLeft, x);
        darkRight = std::max(darkRight, x);
      }
    }
  EXPECT_GT(whiter, 30) << "white letters";
  ASSERT_GE(darkRight, 0) << "no dark rim around them";

  // The same caption with the same font where nothing can clip it.
  const TCaptionFit fit = CaptionFit(text, CaptionArea(60, 60), 60);
  QImage free(300, 60, QImage::Format_ARGB32_Premultiplied);
  free.fill(Qt::black);
  {
    QPainter p(&free);
    p.setFont(fit.Font);
    p.setPen(Qt::white);
    p.drawText(QRectF(QPointF(6, 3), QPointF(294, 57)), Qt::AlignLeft | CaptionFlags, fit.Text);
  }
  int inkLeft = 300;
  int inkRight = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x)
      if (qGray(free.pixel(x, y)) > 60) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
  // The rim reaches one pixel past the letters on either side.
  EXPECT_LE(darkLeft, inkLeft);
  EXPECT_GE(darkRight, inkRight) << "the caption is cut off";
  EXPECT_LE(darkRight, 60 - 6 + 1) << "past the caption rectangle";
}
