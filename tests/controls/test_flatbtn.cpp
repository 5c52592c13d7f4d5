// The flat popup button: colour helpers, pixel rules, the painted faces, pointer and touch.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "ControlsTestUtil.h"
#include "controls/FlatBtn.h"
#include "controls/FlatBtnPaint.h"

namespace {

using ctest::Blend;
using ynktest::StraightPixelNear;
using namespace flatbtn;

// Colours are 0xAARRGGBB with the alpha byte on top. Grey is 136 in each channel, the same value
// the grey pixel rules give at full alpha.
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor Grey = 0xFF888888;

// A 60x60 icon whose only opaque part is the square (20, 20)-(40, 40).
QImage SquareIcon() {
  // setPixel stores the value as given in a premultiplied image. That works here because at alpha
  // 255 the straight and premultiplied forms of a colour are equal.
  QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so the clear area must be filled explicitly.
  img.fill(Qt::transparent);
  // The bounds are half-open, so the last opaque pixel is (39, 39). The icon's red matches none of
  // the expected colours, so a button that painted the picture itself instead of using its alpha
  // would fail.
  for (int y = 20; y < 40; ++y)
    for (int x = 20; x < 40; ++x) img.setPixel(x, y, qRgba(200, 10, 10, 255));
  return img;
}

// A flat button as the popup grid shows it: 60 by 60.
std::unique_ptr<TFlatBtn> Cell(TAlphaColor face) {
  auto btn = std::make_unique<TFlatBtn>();
  btn->SetFlatBtnType(mtSingle);
  // The size and the colour must follow SetFlatBtnType, which sets both itself: mtSingle alone
  // would give a 90 by 90 blue button.
  btn->resize(60, 60);
  btn->SetColor(face);
  return btn;
}

// Delivers the enter event straight to the widget, so hover can be tested on a button that was
// never shown and without moving a pointer.
void SendEnter(QWidget* w) {
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(w, &e);
}

// The caption's colour: the pixel of the caption area that differs most from the face,
// reported as whichever of white and black it is nearer to.
TAlphaColor CaptionInk(const QImage& img, TAlphaColor face) {
  // Starting below zero lets the first pixel scanned replace the default, even when it equals the
  // face.
  int best = -1;
  TAlphaColor ink = face;
  // Only the lower half is scanned, since the caption is written along the bottom.
  for (int y = img.height() / 2; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const TAlphaColor p = ynktest::PixelAt(img, x, y);
      int d = 0;
      // The shifts 0, 8 and 16 pick blue, green and red; alpha does not count. The distance runs
      // from 0 to 765.
      for (int s = 0; s <= 16; s += 8)
        d += std::abs(int((p >> s) & 0xFF) - int((face >> s) & 0xFF));
      // The comma expression keeps both assignments under the if. On a tie the earlier pixel
      // stays.
      if (d > best) best = d, ink = p;
    }
  // The three channels add up to at most 765, and a sum above 384 counts as white. Letter edges
  // are blended with the face, so the ink is classified rather than compared exactly.
  const int sum = int((ink >> 16) & 0xFF) + int((ink >> 8) & 0xFF) + int(ink & 0xFF);
  return sum > 3 * 128 ? White : Black;
}

TEST(FlatBtnColours, HelpersRoundHalvesToEvenAndKeepBlackBlack) {
  // 2.5 is the telling value: rounding halves up would give 3, while 3.5 gives 4 under either
  // rule.
  EXPECT_EQ(ClampToByte(2.5), 2);
  EXPECT_EQ(ClampToByte(3.5), 4);
  EXPECT_EQ(ClampToByte(-7), 0);
  EXPECT_EQ(ClampToByte(255.6), 255);
  EXPECT_NEAR(ColorLuminance(0xFFFFFFFF), 255.0, 0.01);
  EXPECT_NEAR(ColorLuminance(0x00FF0000), 0.298912 * 255, 1e-3) << "alpha is ignored";

  struct Case {
    TAlphaColor in, hover, dim;
  };
  // The 0x20 row is the one that tells the two helpers apart: 32 * 1.1 = 35.2 gives 0x23 for
  // hover, and 32 * 0.9 = 28.8 gives 0x1D for dim. On the brighter faces both darken alike, as in
  // 102 * 0.9 = 91.8, which gives 0x5C.
  for (const Case& c : {
           Case{0xFF000000, 0xFF000000, 0xFF000000},   // too dark: lightened, 0 stays 0
           Case{0x80202020, 0xFF232323, 0xFF1D1D1D},   // lightened; alpha made opaque
           Case{FlatBtnBlue, 0xFF1891CB, 0xFF1891CB},  // darkened by 0.9
           Case{0xFFFF6600, 0xFFE65C00, 0xFFE65C00},   // 229.5 rounds to 230
       }) {
    EXPECT_EQ(HoverColor(c.in), c.hover) << std::hex << c.in;
    EXPECT_EQ(DimColor(c.in), c.dim) << std::hex << c.in;
  }
  // The rainbow value gets white even with both flags set, where a plain face gets its own colour
  // back. In the other two calls the mark depends on the face: white on the dark one, grey on the
  // light one.
  EXPECT_EQ(DownMarkColor(RainbowColor, true, true), White);
  EXPECT_EQ(DownMarkColor(0xFF123456, true, true), 0xFF123456u);
  EXPECT_EQ(DownMarkColor(0xFF123456, true, false), White);
  EXPECT_EQ(DownMarkColor(0xFFEEEEEE, false, false), Grey);
}

TEST(FlatBtnColours, PixelRulesKeepOnlyTheAlpha) {
  // The source is not premultiplied, so the pixel with alpha 0 still holds its colour. All three
  // pixels share one colour, so the results can differ only through alpha.
  QImage src(3, 1, QImage::Format_ARGB32);
  src.setPixel(0, 0, qRgba(10, 200, 30, 0));
  src.setPixel(1, 0, qRgba(10, 200, 30, 128));
  src.setPixel(2, 0, qRgba(10, 200, 30, 255));
  struct Case {
    TPixelRule rule;
    std::array<QRgb, 3> expected;  // premultiplied
  };
  // Each result is the rule's colour scaled by alpha, or by 255 - alpha for the inverted rules.
  // For the middle pixel, ToGrey gives 136 * 128 / 255 = 68, its inverse 136 * 127 / 255 = 68, and
  // Tint turns green 0x80 into 128 * 128 / 255 = 64.
  for (const Case& c : {
           Case{TPixelRule::ToWhite,
                {qRgba(0, 0, 0, 0), qRgba(128, 128, 128, 128), qRgba(255, 255, 255, 255)}},
           Case{TPixelRule::ToWhiteInverted,
                {qRgba(255, 255, 255, 255), qRgba(127, 127, 127, 127), qRgba(0, 0, 0, 0)}},
           Case{TPixelRule::ToGrey,
                {qRgba(0, 0, 0, 0), qRgba(68, 68, 68, 128), qRgba(136, 136, 136, 255)}},
           Case{TPixelRule::ToGreyInverted,
                {qRgba(136, 136, 136, 255), qRgba(68, 68, 68, 127), qRgba(0, 0, 0, 0)}},
           Case{TPixelRule::Tint,
                {qRgba(0, 0, 0, 0), qRgba(0, 64, 128, 128), qRgba(0, 128, 255, 255)}},
       }) {
    const QImage out = MapPixels(src, c.rule, 0xFF0080FF);
    // The loop below reads raw premultiplied words, so its numbers mean something only in this
    // format.
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(out.pixel(x, 0), c.expected[x]) << "rule " << static_cast<int>(c.rule) << " x " << x
                                                << ": " << std::hex << out.pixel(x, 0);
  }
  EXPECT_TRUE(MapPixels(QImage(), TPixelRule::ToWhite).isNull());
}

TEST(FlatBtn, KindSetsSizeFaceAndStyle) {
  struct Case {
    TFlatBtnType kind{};
    QSize size;
    TAlphaColor face{};
  };
  // mtSmalliOSDouble goes against its name here: it gets the blue face of the other double kinds,
  // not IOSGrey.
  for (const Case& c :
       {Case{mtSingle, {90, 90}, FlatBtnBlue}, Case{mtDouble, {190, 90}, FlatBtnBlue},
        Case{mtPicture, {90, 90}, White}, Case{mtSmallSingle, {60, 60}, FlatBtnBlue},
        Case{mtSmallDouble, {130, 60}, FlatBtnBlue}, Case{mtiOS, {90, 90}, IOSGrey},
        Case{mtSmalliOS, {60, 60}, IOSGrey}, Case{mtSmalliOSDouble, {130, 60}, FlatBtnBlue}}) {
    TFlatBtn btn;
    // The colour is set first to show that choosing a kind overwrites it; no row expects this
    // value.
    btn.SetColor(0xFF123456);
    btn.SetFlatBtnType(c.kind);
    EXPECT_EQ(btn.size(), c.size) << c.kind;
    EXPECT_EQ(btn.sizeHint(), c.size) << c.kind;
    EXPECT_EQ(btn.Color(), c.face) << c.kind;
    EXPECT_EQ(btn.fgColor(), IOSBlue);
  }
  // The picture kind has a bitmap of full button size before any is assigned.
  TFlatBtn pict;
  pict.SetFlatBtnType(mtPicture);
  EXPECT_EQ(pict.bgBitmap().size(), QSize(90, 90));
}

TEST(FlatBtn, IconIsRedrawnWhiteOnDarkAndGreyOnLightFaces) {
  struct Case {
    TAlphaColor face;
    bool down;
    TAlphaColor inIcon, outsideIcon;
  };
  // These neighbouring greys pin the limit between dark and light faces to a single step of
  // luminance.
  constexpr TAlphaColor darkGrey = 0xFFB2B2B2;   // luminance 178.0: dark
  constexpr TAlphaColor lightGrey = 0xFFB3B3B3;  // luminance 179.0: light
  // Up, the ink is laid through the icon's alpha at 0.9. Down, the alpha is inverted: the ink
  // covers the surroundings and the face shows through the icon. Hence the two expected colours
  // swap places.
  for (const Case& c : {
           Case{FlatBtnBlue, false, Blend(White, 0.9, FlatBtnBlue), FlatBtnBlue},
           Case{FlatBtnBlue, true, FlatBtnBlue, Blend(White, 0.9, FlatBtnBlue)},
           Case{darkGrey, false, Blend(White, 0.9, darkGrey), darkGrey},
           Case{lightGrey, false, Blend(Grey, 0.9, lightGrey), lightGrey},
           Case{lightGrey, true, lightGrey, Blend(Grey, 0.9, lightGrey)},
       }) {
    auto btn = Cell(c.face);
    btn->SetbgBitmap(SquareIcon());
    btn->SetDown(c.down);
    const QImage img = ctest::Grab(btn.get());
    const QString name = QStringLiteral("icon_%1_%2").arg(c.face, 0, 16).arg(c.down);
    // (30, 30) is the middle of the icon's opaque square and (8, 8) lies in its clear border.
    EXPECT_TRUE(StraightPixelNear(img, 30, 30, c.inIcon, 2, name));
    EXPECT_TRUE(StraightPixelNear(img, 8, 8, c.outsideIcon, 2, name));
  }
}

// Stripe k (0 .. 6, from the top-left corner) covers x + y in [2k, 2k + 2] / 7 * 60.
TEST(FlatBtn, RainbowFacePaintsSevenStripesWithTheMagentaDiagonal) {
  // Listed from the top-left corner. Stripe 3, the magenta one, covers x + y from 51.4 to 68.6 and
  // so holds the diagonal between the other two corners.
  const std::array<TAlphaColor, 7> stripes{0xFF00FF00, 0xFF0000FF, 0xFF6666CC, 0xFFFF00FF,
                                           0xFFFF0000, 0xFFFF6600, 0xFFFFFF00};
  auto btn = Cell(RainbowColor);
  // The plain pass must come first: the same button is reused and nothing clears the hover once it
  // is sent.
  for (bool hover : {false, true}) {
    if (hover) SendEnter(btn.get());
    ASSERT_EQ(btn->isEnter(), hover);
    const QImage img = ctest::Grab(btn.get());
    const QString name = hover ? QStringLiteral("rainbow_hover") : QStringLiteral("rainbow");
    auto colour = [&](int k) { return hover ? DimColor(stripes[k]) : stripes[k]; };
    for (int k = 0; k < 7; ++k) {
      // The middle of stripe k, halved for x = y. Integer division gives 4 for k = 0, 30 for k = 3
      // and 55 for k = 6.
      const int d = (2 * k + 1) * 60 / 14;  // on the x = y diagonal
      EXPECT_TRUE(StraightPixelNear(img, d, d, colour(k), 1, name)) << "stripe " << k;
    }
    // The corners and the edges are covered too (no notches at the stripes' ends).
    EXPECT_TRUE(StraightPixelNear(img, 0, 59, colour(3), 1, name));
    EXPECT_TRUE(StraightPixelNear(img, 59, 0, colour(3), 1, name));
    EXPECT_TRUE(StraightPixelNear(img, 0, 0, colour(0), 1, name));
    EXPECT_TRUE(StraightPixelNear(img, 59, 59, colour(6), 1, name));
    // Near the ends of the outer stripes: the sum 12 is below 17.1, where stripe 0 ends, and 59 +
    // 47 = 106 is above 102.9, where stripe 6 begins.
    EXPECT_TRUE(StraightPixelNear(img, 0, 12, colour(0), 1, name));
    EXPECT_TRUE(StraightPixelNear(img, 12, 0, colour(0), 1, name));
    EXPECT_TRUE(StraightPixelNear(img, 59, 47, colour(6), 1, name));
  }
}

TEST(FlatBtn, RainbowFaceHasNoGapsOrSeams) {
  // One square cell and two wide ones, 130 by 60 and 190 by 90, because the stripes' slope changes
  // with the proportions.
  for (TFlatBtnType kind : {mtSmallSingle, mtSmallDouble, mtDouble}) {
    TFlatBtn btn;
    btn.SetFlatBtnType(kind);
    btn.SetColor(RainbowColor);
    const QImage img = ctest::Grab(&btn);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) != 255) {
          // The image must be written before FAIL, which returns from the test at the first gap.
          ynktest::DumpImage(img, QStringLiteral("rainbow_gaps_%1").arg(kind));
          FAIL() << "kind " << kind << ": gap at (" << x << ", " << y << ")";
        }
  }
}

// Where the check mark is opaque and where it is empty, above the caption.
std::pair<QPoint, QPoint> CheckMarkSpots(const QImage& check) {
  // (-1, -1) means not found, and callers have to check for it before using the point.
  QPoint solid(-1, -1), empty(-1, -1);
  // Skips a border of 3 pixels and the lower third: rows 3 to 39 of a 60-pixel mark, 3 to 59 of a
  // 90-pixel one.
  for (int y = 3; y < check.height() * 2 / 3; ++y)
    for (int x = 3; x < check.width() - 3; ++x) {
      // Half-transparent edge pixels are passed over, since their blended colour could not be
      // predicted from the mark's colour alone.
      const int a = qAlpha(check.pixel(x, y));
      if (a == 255 && solid.x() < 0) solid = QPoint(x, y);
      if (a == 0 && empty.x() < 0) empty = QPoint(x, y);
    }
  return {solid, empty};
}

TEST(FlatBtn, SelectedColourButtonShowsTheCheckMark) {
  const QImage& small = CheckedSmall();
  ASSERT_EQ(small.size(), QSize(60, 60));
  // The sample points come from the picture itself, so the test still holds if the mark is
  // redrawn.
  const auto [solid, empty] = CheckMarkSpots(small);
  ASSERT_GE(solid.x(), 0) << "FBCHECKEDS has no opaque pixel";
  ASSERT_GE(empty.x(), 0);

  struct Case {
    TAlphaColor face;
    TAlphaColor mark;
  };
  for (const Case& c :
       {Case{0xFF0051A1, White}, Case{0xFFFFE97B, Grey}, Case{RainbowColor, White}}) {
    auto btn = Cell(c.face);
    btn->SetText(QStringLiteral("#0051A1"));
    // A clear icon 60 pixels high selects the small mark without adding anything visible of its
    // own.
    QImage icon(60, 60, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    btn->SetbgBitmap(icon);
    const QImage up = ctest::Grab(btn.get());
    btn->SetDown(true);
    const QImage down = ctest::Grab(btn.get());
    const QString name = QStringLiteral("check_%1").arg(c.face, 0, 16);
    // A plain face has a known colour under the mark. On the rainbow it depends on the stripe, so
    // the expected blend starts from the same pixel of the unselected button.
    if (c.face != RainbowColor) {
      EXPECT_TRUE(StraightPixelNear(up, solid.x(), solid.y(), c.face, 0, name + "_up"));
      EXPECT_TRUE(
          StraightPixelNear(down, solid.x(), solid.y(), Blend(c.mark, 0.9, c.face), 2, name));
      EXPECT_TRUE(StraightPixelNear(down, empty.x(), empty.y(), c.face, 0, name));
    } else {
      EXPECT_TRUE(StraightPixelNear(down, solid.x(), solid.y(),
                                    Blend(White, 0.9, ynktest::PixelAt(up, solid.x(), solid.y())),
                                    2, name));
    }
  }

  // An icon that is not 60 high selects the large mark, drawn over the whole 90-pixel cell.
  const QImage& large = CheckedLarge();
  ASSERT_EQ(large.size(), QSize(90, 90));
  const QPoint bigSolid = CheckMarkSpots(large).first;
  TFlatBtn big;
  big.SetFlatBtnType(mtSingle);
  big.SetColor(0xFF0051A1);
  big.SetText(QStringLiteral("#0051A1"));
  big.SetDown(true);
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(&big), bigSolid.x(), bigSolid.y(),
                                Blend(White, 0.9, 0xFF0051A1), 2, "check_large"));
}

TEST(FlatBtn, CaptionFlipsWhenANonColourButtonIsDown) {
  struct Case {
    TAlphaColor face;
    QString text;
    bool down;
    TAlphaColor ink;
  };
  // The ink is white on a dark face and black on a light one, and Down swaps the two unless the
  // caption starts with '#'.
  for (const Case& c : {
           Case{FlatBtnBlue, "MWMW", false, White},
           Case{FlatBtnBlue, "MWMW", true, Black},
           Case{0xFFFFE97B, "MWMW", false, Black},
           Case{0xFFFFE97B, "MWMW", true, White},
           Case{FlatBtnBlue, "#MWMW", true, White},  // colour captions do not flip
           Case{0xFFFFE97B, "#MWMW", true, Black},
           Case{RainbowColor, "MWMW", false, White},
       }) {
    TFlatBtn btn;  // 90 high, no icon
    btn.SetFlatBtnType(mtSingle);
    btn.SetColor(c.face);
    btn.SetText(c.text);
    btn.SetDown(c.down);
    const QImage img = ctest::Grab(&btn);
    const TAlphaColor face = c.face == RainbowColor ? ynktest::PixelAt(img, 45, 45) : c.face;
    if (c.face == RainbowColor) {
      // On the stripes: compare with a caption-less rendering instead of a flat face.
      TFlatBtn bare;
      bare.SetFlatBtnType(mtSingle);
      bare.SetColor(RainbowColor);
      const QImage plain = ctest::Grab(&bare);
      int whiter = 0;
      // Only the bottom rows, where the caption is, are compared. White raises green from 0 on the
      // magenta and red stripes; on yellow it is already 255, so letters there add nothing to the
      // count.
      for (int y = 60; y < 88; ++y)
        for (int x = 0; x < 90; ++x)
          if (qGreen(img.pixel(x, y)) > qGreen(plain.pixel(x, y)) + 60) ++whiter;
      EXPECT_GT(whiter, 5) << "white caption on the rainbow face";
      // CaptionInk needs a single face colour to measure from, which the stripes do not offer.
      continue;
    }
    if (CaptionInk(img, face) != c.ink) {
      ynktest::DumpImage(img, QStringLiteral("caption_%1_%2").arg(c.face, 0, 16).arg(c.down));
      // A non-fatal failure, so the remaining rows are still checked.
      ADD_FAILURE() << "caption " << c.text.toStdString() << " face " << std::hex << c.face
                    << " down " << c.down << ": expected ink " << c.ink;
    }
  }
}

TEST(FlatBtn, SelectedWideButtonShowsSideBands) {
  TFlatBtn btn;
  btn.SetFlatBtnType(mtSmallDouble);  // 130 x 60: the icon square spans 35 .. 95
  btn.SetDown(true);
  const QImage img = ctest::Grab(&btn);
  // x = 10 and x = 120 lie in the bands left and right of the icon square, which starts at (130 -
  // 60) / 2 = 35. The square itself keeps the plain face.
  EXPECT_TRUE(StraightPixelNear(img, 10, 30, Blend(White, 0.9, FlatBtnBlue), 2, "bands"));
  EXPECT_TRUE(StraightPixelNear(img, 120, 30, Blend(White, 0.9, FlatBtnBlue), 2, "bands"));
  EXPECT_TRUE(StraightPixelNear(img, 60, 30, FlatBtnBlue, 0, "bands"));
}

TEST(FlatBtn, DisabledButtonsAreVeiled) {
  auto flat = Cell(FlatBtnBlue);
  flat->setEnabled(false);
  // The flat kinds are darkened by a tenth of black, while the iOS kind below is blended halfway
  // towards its own grey face.
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(flat.get()), 10, 10, Blend(Black, 0.1, FlatBtnBlue), 1,
                                "disabled_flat"));

  TFlatBtn ios;
  ios.SetFlatBtnType(mtiOS);
  // Scaling by 1.5 moves the opaque square to 30 .. 60, so (45, 45) is its middle.
  ios.SetbgBitmap(SquareIcon().scaled(90, 90));
  const QImage enabled = ctest::Grab(&ios);
  const TAlphaColor rest = 0xFF2A2A2A;  // IOSGrey has luminance 199.6: grey 42
  EXPECT_TRUE(StraightPixelNear(enabled, 45, 45, rest, 1, "ios_enabled"));
  ios.setEnabled(false);
  EXPECT_TRUE(
      StraightPixelNear(ctest::Grab(&ios), 45, 45, Blend(IOSGrey, 0.5, rest), 1, "disabled_ios"));
}

TEST(FlatBtn, IOSFaceTintsWhenHighlighted) {
  TFlatBtn btn;
  btn.SetFlatBtnType(mtiOS);
  btn.SetbgBitmap(SquareIcon().scaled(90, 90));
  btn.SetisColorDot(true);
  const TAlphaColor rest = 0xFF2A2A2A;
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(&btn), 45, 45, rest, 1, "ios_rest"));
  // The dot takes the foreground colour, which is IOSBlue by default, while the icon stays at its
  // resting grey.
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(&btn), 13, 13, IOSBlue, 1, "ios_dot"));
  btn.SetDown(true);
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(&btn), 45, 45, IOSBlue, 1, "ios_down"));
  // As a toggle, Down and hover cancel each other.
  btn.SetisToggle(true);
  // Down is still set from the step above, so this adds hover to it; either one alone would tint
  // the icon.
  SendEnter(&btn);
  EXPECT_TRUE(StraightPixelNear(ctest::Grab(&btn), 45, 45, rest, 1, "ios_toggle"));

  // Background equal to foreground: the face alone.
  btn.SetColor(IOSBlue);
  // The points lie on the icon, on the dot and near the bottom edge: none may show anything but
  // the face, although the icon and the dot are still set.
  const QImage img = ctest::Grab(&btn);
  for (QPoint p : {QPoint(45, 45), QPoint(13, 13), QPoint(45, 85)})
    EXPECT_TRUE(StraightPixelNear(img, p.x(), p.y(), IOSBlue, 0, "ios_same"));
}

// Puts a 60 by 60 button in the corner of a shown 200 by 100 window, so that there is room beside
// it for the pointer to leave to. Each execution is recorded with its sender, which lets a test
// check both the count and the identity.
class FlatBtnOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(200, 100);
    // The host owns the button as its parent and deletes it, so the fixture holds a plain pointer.
    btn = new TFlatBtn(host.get());
    btn->SetFlatBtnType(mtSmallSingle);
    btn->SetOnExecute([this](TFlatBtn* s) { senders.push_back(s); });
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  std::unique_ptr<QWidget> host;
  TFlatBtn* btn = nullptr;
  std::vector<TFlatBtn*> senders;
};

TEST_F(FlatBtnOnScreen, ClickCountsOnlyWhenPressAndReleaseStayOnTheButton) {
  // The callback and the signal are two separate reports of one click; each must come exactly
  // once.
  QSignalSpy spy(btn, &TFlatBtn::Executed);
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(btn->isMDown());
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(30, 30));
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], btn);
  EXPECT_EQ(spy.count(), 1);

  // Released outside.
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(30, 30));
  // x = 150 is past the 60-pixel button but still inside the host window.
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(150, 30));
  EXPECT_EQ(senders.size(), 1u);

  // Left while held, back again: entering does not restore the press.
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseMove(btn, QPoint(150, 30));
  EXPECT_FALSE(btn->isMDown());
  EXPECT_FALSE(btn->isEnter());
  // Hover comes back with the pointer, but the press was dropped on leaving, so the release that
  // follows must not count as a click.
  QTest::mouseMove(btn, QPoint(30, 30));
  EXPECT_TRUE(btn->isEnter());
  EXPECT_FALSE(btn->isMDown());
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(senders.size(), 1u);
  EXPECT_EQ(spy.count(), 1);

  // The button never selects itself.
  EXPECT_FALSE(btn->Down());
}

TEST_F(FlatBtnOnScreen, HidingDropsHoverAndPress) {
  QTest::mouseMove(btn, QPoint(30, 30));
  // Hover may arrive only once the event loop has run, so the check retries instead of testing
  // once.
  QTRY_VERIFY(btn->isEnter());
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(30, 30));
  host->hide();
  EXPECT_FALSE(btn->isEnter());
  EXPECT_FALSE(btn->isMDown());
  // The press ended when the host was hidden; a late release must not execute anything.
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(senders.empty());
}

TEST_F(FlatBtnOnScreen, PressedContentShiftsByTwoPixels) {
  btn->SetbgBitmap(SquareIcon());
  const QImage up = ctest::Grab(btn);
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(30, 30));
  const QImage pressed = ctest::Grab(btn);
  // Released only after the grab, because the shift shows while the button is held.
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(30, 30));
  // The icon square (20 .. 40) moves to 22 .. 42.
  EXPECT_EQ(up.pixel(20, 20), pressed.pixel(22, 22));
  // The old corner pixel must have changed, which rules out a picture that merely grew.
  EXPECT_NE(up.pixel(20, 20), pressed.pixel(20, 20));
}

TEST_F(FlatBtnOnScreen, TouchPressesAreIgnoredAndATapExecutes) {
  const std::unique_ptr<QPointingDevice> owner(QTest::createTouchDevice());
  QPointingDevice* touch = owner.get();
  // A mouse event that names a touch screen as its device, the form in which Qt passes on touches
  // as mouse input. The button must drop it, or one tap could execute twice.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), btn->mapToGlobal(QPointF(30, 30)),
                    Qt::LeftButton, Qt::LeftButton, {}, touch);
  QCoreApplication::sendEvent(btn, &press);
  EXPECT_FALSE(btn->isMDown());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 30),
                      btn->mapToGlobal(QPointF(30, 30)), Qt::LeftButton, Qt::NoButton, {}, touch);
  QCoreApplication::sendEvent(btn, &release);
  EXPECT_TRUE(senders.empty());

  // Each touch sequence is a temporary that sends its event when the statement ends, so press and
  // release arrive as two events. The shared id 0 makes them the same finger.
  QTest::touchEvent(btn, touch).press(0, QPoint(30, 30), btn);
  QTest::touchEvent(btn, touch).release(0, QPoint(30, 30), btn);
  QTRY_COMPARE(senders.size(), 1u);
  EXPECT_EQ(senders[0], btn);
  // A finger leaves no pointer behind, so neither press nor hover may linger after the tap.
  EXPECT_FALSE(btn->isMDown());
  EXPECT_FALSE(btn->isEnter());
}

}  // namespace
