// The cursor unit: which cursor a kind and colour get, the pictures and their hot spots, the
// tinted ink band of the pen and marker, and the pointer spot's alpha table and picture.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include "platform/ColorHsl.h"
#include "platform/YnkError.h"
#include "resources/CursorSpots.h"
#include "surface/YnkCursor.h"

namespace {

using TSource = TCursorChoice::TSource;

TCursorChoice Picture(std::string_view AName) {
  return TCursorChoice{TSource::Picture, AName, 0};
}

}  // namespace

TEST(Cursor, ChoicePerKindAndColour) {
  constexpr TAlphaColor kBlue = 0xFF0000FF;
  struct Case {
    TYnkType kind{};
    TAlphaColor color{};
    TCursorChoice expected;
  };
  const Case cases[] = {
      {YnkViewMove, 0, Picture("CRHAND0")},
      {YnkViewMove, 1, Picture("CRHAND1")},
      {YnkPen, kBlue, {TSource::Pen, "CRPEN", kBlue}},
      {YnkPen, RainbowColor, Picture("CRRBPEN")},
      {YnkRbPen, kBlue, Picture("CRRBPEN")},
      {YnkOrderPen, kBlue, {TSource::Pen, "CRPEN", kBlue}},
      {YnkIsStrokePen, kBlue, {TSource::Pen, "CRPEN", kBlue}},
      {YnkArc0Pen, 0x80FF8000, {TSource::Pen, "CRPEN", 0x80FF8000}},
      {YnkLBArPen, RainbowColor, Picture("CRRBPEN")},
      {YnkMarker, kBlue, {TSource::Pen, "CRMARKER", kBlue}},
      {YnkMarker, RainbowColor, Picture("CRRBMARKER")},
      {YnkRbMarker, kBlue, Picture("CRRBMARKER")},
      {YnkIsStrokeMarker, kBlue, {TSource::Pen, "CRMARKER", kBlue}},
      {YnkOvalMarker, kBlue, {TSource::Pen, "CRMARKER", kBlue}},
      {YnkArc0Marker, RainbowColor, Picture("CRRBMARKER")},
      {YnkEraser, kBlue, Picture("CRERASER")},
      {YnkSelectLasso, kBlue, Picture("CRLASSO")},
      {YnkEditMove, kBlue, Picture("CRALL")},
      {YnkEditTL, kBlue, Picture("CRNWSE")},
      {YnkEditBR, kBlue, Picture("CRNWSE")},
      {YnkEditBL, kBlue, Picture("CRNESW")},
      {YnkEditTR, kBlue, Picture("CRNESW")},
      {YnkEditLeft, kBlue, Picture("CREW")},
      {YnkEditRight, kBlue, Picture("CREW")},
      {YnkEditTop, kBlue, Picture("CRNS")},
      {YnkEditBottom, kBlue, Picture("CRNS")},
      {YnkEditZTL, kBlue, Picture("BTNWSE")},
      {YnkEditZBR, kBlue, Picture("BTNWSE")},
      {YnkEditZBL, kBlue, Picture("BTNESW")},
      {YnkEditZTR, kBlue, Picture("BTNESW")},
      {YnkEditZLeft, kBlue, Picture("BTEW")},
      {YnkEditZRight, kBlue, Picture("BTEW")},
      {YnkEditZTop, kBlue, Picture("BTNS")},
      {YnkEditZBottom, kBlue, Picture("BTNS")},
      {YnkEditRotate, kBlue, Picture("CRROTATE")},
      {YnkPointer0, 0xFFFF2D11, {TSource::Pointer, {}, 0xFFFF2D11}},
      {YnkPointer1, 0xFFFF0000, {TSource::Pointer, {}, 0xFF00FFFF}},
      // The arrow for everything else.
      {YnkSelectRect, kBlue, Picture("CRARROW")},
      {YnkArc1Pen, kBlue, Picture("CRARROW")},
      {YnkArc1Marker, kBlue, Picture("CRARROW")},
      {YnkEditNone, kBlue, Picture("CRARROW")},
      {YnkNone, kBlue, Picture("CRARROW")},
      {YnkPointer, kBlue, Picture("CRARROW")},
      {YnkEraseAll, kBlue, Picture("CRARROW")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << static_cast<int>(c.kind) << " colour " << std::hex << c.color);
    const TCursorChoice got = CursorChoose(c.kind, c.color);
    EXPECT_EQ(static_cast<int>(got.Source), static_cast<int>(c.expected.Source));
    EXPECT_EQ(got.Name, c.expected.Name);
    EXPECT_EQ(got.Color, c.expected.Color);
  }
  // Every kind of either group gets its tinted picture, and every other kind none.
  for (int k = 0; k < YnkTypeCount; ++k) {
    const auto kind = static_cast<TYnkType>(k);
    const bool tinted = CursorChoose(kind, kBlue).Source == TSource::Pen;
    EXPECT_EQ(tinted, (PenKinds.Contains(kind) || MarkerKinds.Contains(kind)) &&
                          !RainbowKinds.Contains(kind))
        << k;
  }
}

TEST(Cursor, NineteenPicturesWithTheirHotSpots) {
  ASSERT_NO_THROW(CursorsLoad());
  for (const TCursorSpot& spot : CursorSpots) {
    SCOPED_TRACE(std::string(spot.Name));
    const QImage& image = CursorImage(spot.Name);
    EXPECT_EQ(image.size(), QSize(32, 32));
    // Something is drawn, and the corners stay see-through.
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaque, 20);
    const QCursor cursor = CursorPicture(spot.Name);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(spot.X, spot.Y));
    // Loaded once: the same pixmap every time.
    EXPECT_EQ(CursorPicture(spot.Name).pixmap().cacheKey(), cursor.pixmap().cacheKey());
  }
  EXPECT_THROW(CursorImage("CRNOSUCH"), EYnkError);
}

TEST(Cursor, TintedBandHasThePensColourAndKeepsEverythingElse) {
  for (std::string_view name : {std::string_view("CRPEN"), std::string_view("CRMARKER")}) {
    SCOPED_TRACE(std::string(name));
    const QImage& base = CursorImage(name);
    for (TAlphaColor color : {0xFF0000FFu, 0x40FF8000u, 0xFF000000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << std::hex << color);
      const QImage tinted = PenCursorImage(base, color);
      ASSERT_EQ(tinted.size(), base.size());
      int band = 0;
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          bool inBand = false;
          for (const TTintRun& run : PenTintBand)
            inBand |= run.Y == y && x >= run.X0 && x <= run.X1;
          const QRgb was = base.pixel(x, y);
          const QRgb now = tinted.pixel(x, y);
          if (inBand) {
            ++band;
            EXPECT_EQ(qAlpha(now), qAlpha(was)) << x << "," << y;  // the picture's alpha stays
            EXPECT_EQ(qAlpha(was), 255) << x << "," << y;          // the band is opaque
            EXPECT_EQ(now & 0xFFFFFFu, color & 0xFFFFFFu) << x << "," << y;
          } else {
            EXPECT_EQ(now, was) << x << "," << y;
          }
        }
      }
      EXPECT_EQ(band, 33);
    }
  }
  // A built cursor has the base's hot spot and shows the colour.
  const QCursor pen = PenCursorCreate("CRPEN", 0xFF00C000);
  EXPECT_EQ(pen.hotSpot(), QPoint(0, 0));
  EXPECT_EQ(pen.pixmap().toImage().pixelColor(4, 10), QColor(0, 0xC0, 0));
}

TEST(Cursor, PointerAlphaTable) {
  const TPointerAlpha a = PointerAlphaBuild();
  for (size_t i = 0; i < 32; ++i) {
    for (size_t j = 0; j < 32; ++j) {
      EXPECT_EQ(a[i][j], a[j][i]) << i << "," << j;
      // Symmetric about index 14 as far as the table reaches.
      if (i <= 28) {
        EXPECT_EQ(a[i][j], a[28 - i][j]) << i << "," << j;
      }
    }
  }
  // Row 14 through the centre: the glow rising to the ring, the hole, the ring and the glow
  // fading, nothing beyond radius 14.5. The ring's inner edge straddles radius 3: two corners
  // in the hole and two on the ring give 127.5, rounded to 128.
  const std::array<uint8_t, 32> row14{7,   22, 37, 52, 67, 82, 97,  112, 187, 255, 255,
                                      128, 0,  0,  0,  0,  0,  128, 255, 255, 187, 112,
                                      97,  82, 67, 52, 37, 22, 7,   0,   0,   0};
  EXPECT_EQ(a[14], row14);
  EXPECT_EQ(a[20][20], 90);
  EXPECT_EQ(a[10][10], 222);
  EXPECT_EQ(a[0][0], 0);
  EXPECT_EQ(a[31][31], 0);
  // Computed once.
  EXPECT_EQ(&PointerAlpha(), &PointerAlpha());
  EXPECT_EQ(PointerAlpha(), a);
}

TEST(Cursor, PointerSpotPictureAndComplementaryColourForPointer1) {
  const TAlphaColor red = 0x80FF2D11;  // the colour's own alpha is not used
  const QImage spot = PointerCursorImage(red);
  ASSERT_EQ(spot.size(), QSize(32, 32));
  const TPointerAlpha& a = PointerAlpha();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb p = spot.pixel(x, y);
      EXPECT_EQ(qAlpha(p), a[static_cast<size_t>(31 - y)][static_cast<size_t>(x)]) << x << "," << y;
      EXPECT_EQ(p & 0xFFFFFFu, red & 0xFFFFFFu) << x << "," << y;
    }
  }
  // On screen the hole is around pixel (14, 17) and the ring symmetric about it.
  EXPECT_EQ(qAlpha(spot.pixel(14, 17)), 0);
  EXPECT_EQ(qAlpha(spot.pixel(14, 17 - 4)), 255);
  EXPECT_EQ(qAlpha(spot.pixel(14, 17 + 4)), 255);
  EXPECT_EQ(qAlpha(spot.pixel(14 - 4, 17)), 255);
  EXPECT_EQ(qAlpha(spot.pixel(14 + 4, 17)), 255);
  const QCursor cursor = PointerCursorCreate(red);
  EXPECT_EQ(cursor.hotSpot(), QPoint(15, 15));

  // Pointer 1 shows the complement: red gives cyan.
  const QCursor second = CursorCreate(CursorChoose(YnkPointer1, 0xFFFF0000));
  EXPECT_EQ(second.pixmap().toImage().pixelColor(14, 13), QColor(0, 255, 255));
  EXPECT_EQ(CursorChoose(YnkPointer1, 0xFFFF2D11).Color, ComplementColor(0xFFFF2D11));
}

TEST(Cursor, ApplyAndFormSetup) {
  QWidget form;
  auto* panel = new QWidget(&form);
  auto* button = new QWidget(panel);
  auto* text = new QWidget(panel);
  text->setCursor(Qt::IBeamCursor);  // a control with a cursor of its own
  auto* surface = new QWidget(&form);

  CursorApply(surface, YnkEditTL, 0);
  EXPECT_EQ(surface->cursor().pixmap().cacheKey(), CursorPicture("CRNWSE").pixmap().cacheKey());
  CursorApply(surface, YnkMarker, 0xFF00FF00);
  EXPECT_EQ(surface->cursor().pixmap().toImage().pixelColor(4, 10), QColor(0, 255, 0));

  CursorFormSetup(&form, surface);
  for (QWidget* w : {&form, panel, button}) {
    EXPECT_TRUE(w->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  }
  EXPECT_EQ(text->cursor().shape(), Qt::IBeamCursor);
  // The surface keeps what CursorApply gave it.
  EXPECT_EQ(surface->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(surface->cursor().pixmap().toImage().pixelColor(4, 10), QColor(0, 255, 0));
}
