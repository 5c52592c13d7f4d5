// The toolbar button: pictures by base name, previews, batched repaints, clicks.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

#include "ControlsTestUtil.h"
#include "controls/WebBtn.h"
#include "platform/Services.h"
#include "platform/YnkError.h"

namespace {

using ynktest::ImagesNear;
using ynktest::MaxDifference;
using ynktest::StraightPixelNear;

// Opaque white in alpha-first order. The thickness and dash tests take it as the colour of the
// preview line, so a pixel equal to it counts as covered by the line.
constexpr TAlphaColor White = 0xFFFFFFFF;

// A button inside a shown host window, so pointer events take the real route (grab,
// enter/leave) through the window system layer.
class WebBtnOnScreen : public ::testing::Test {
 protected:
  // The pointer tests need a window that is really on screen, and a failed wait ends the test
  // before its body runs. The 30 by 30 button at (10, 10) covers 10 to 39 both ways, which leaves
  // free host area for moving the pointer off it.
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(120, 60);
    btn = new TYnk3WebBtn(host.get());
    btn->move(10, 10);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  // Owns the button through the Qt parent link; btn is only a borrowed pointer and must not be
  // deleted by a test.
  std::unique_ptr<QWidget> host;
  TYnk3WebBtn* btn = nullptr;
};

TEST(WebBtn, StartsEmptyAndLoadsTheThreeStatePictures) {
  TYnk3WebBtn btn;
  EXPECT_EQ(btn.size(), QSize(30, 30));
  EXPECT_TRUE(btn.Resname().isEmpty());
  // A pixel value of 0 has zero alpha too, so an empty button shows nothing rather than black.
  EXPECT_EQ(btn.DisplayedImage().pixel(15, 15), 0u);

  // A top-level widget counts as hidden until it is shown, so the isHidden check proves that
  // ParamSet also shows the button.
  btn.ParamSet(nullptr, QStringLiteral("MTPEN30"));
  EXPECT_FALSE(btn.isHidden());
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTPEN30"));
  // The base name gets one letter per state: D for normal, C for pressed, H for hover. Tolerance 0
  // demands identical pixels.
  EXPECT_TRUE(ImagesNear(btn.BmpDefault(), LoadBitmapResource("MTPEN30D"), 0, "pen_default"));
  EXPECT_TRUE(ImagesNear(btn.BmpDown(), LoadBitmapResource("MTPEN30C"), 0, "pen_down"));
  EXPECT_TRUE(ImagesNear(btn.BmpHover(), LoadBitmapResource("MTPEN30H"), 0, "pen_hover"));
  // Normal state, no preview: the displayed image is the normal picture.
  EXPECT_TRUE(ImagesNear(btn.DisplayedImage(), btn.BmpDefault(), 0, "pen_display"));
}

TEST(WebBtn, SameNameOrValueReloadsAndRepaintsNothing) {
  TYnk3WebBtn btn;
  btn.ParamSet(nullptr, QStringLiteral("MTUNDO30"));
  // A QImage gets a new cache key when it is replaced or painted on. Comparing keys therefore
  // catches a repaint that happens to give the same pixels, which comparing images would miss.
  const qint64 picture = btn.BmpDefault().cacheKey();
  const qint64 shown = btn.DisplayedImage().cacheKey();

  // The batch starts with no repaint pending, so the check after the setters shows that values
  // equal to the current ones leave no mark.
  btn.UpdateStart();
  btn.SetResname(QStringLiteral("MTUNDO30"));
  btn.SetWebBtnType(wbNormal);
  btn.SetThickness(0.0f);
  btn.SetDash(TStrokeDash::Solid);
  EXPECT_FALSE(btn.IsUpdatePending());
  btn.UpdateEnd();
  EXPECT_EQ(btn.BmpDefault().cacheKey(), picture);
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), shown);

  // The same through ParamSet, for every preview kind.
  btn.ParamSet(nullptr, QStringLiteral("MTUNDO30"));
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), shown);
  // The first call of each pair switches the preview and does repaint, so the key is taken after
  // it; only the identical second call must leave the image alone.
  btn.ParamSet(nullptr, TAlphaColor{0xFF0051A1});
  const qint64 colour = btn.DisplayedImage().cacheKey();
  btn.ParamSet(nullptr, TAlphaColor{0xFF0051A1});
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), colour);
  btn.ParamSet(nullptr, 5.0f);
  const qint64 width = btn.DisplayedImage().cacheKey();
  btn.ParamSet(nullptr, 5.0f);
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), width);
  btn.ParamSet(nullptr, TStrokeDash::Dot);
  const qint64 dash = btn.DisplayedImage().cacheKey();
  btn.ParamSet(nullptr, TStrokeDash::Dot);
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), dash);
}

TEST(WebBtn, UpdateEndRepaintsOnlyWhenSomethingChanged) {
  TYnk3WebBtn btn;
  btn.ParamSet(nullptr, 3.0f);
  const qint64 shown = btn.DisplayedImage().cacheKey();
  // An empty batch has nothing pending when it ends, so the image keeps its key.
  btn.UpdateStart();
  btn.UpdateEnd();
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), shown);

  // Outside a batch a setter only marks the repaint as pending.
  btn.SetThickness(30.0f);
  EXPECT_TRUE(btn.IsUpdatePending());
  EXPECT_EQ(btn.DisplayedImage().cacheKey(), shown);
  // UpdateEnd acts on the pending mark alone; no UpdateStart is needed before it.
  btn.UpdateEnd();
  const qint64 repainted = btn.DisplayedImage().cacheKey();
  EXPECT_NE(repainted, shown);
  // The mark stays: a second UpdateEnd without UpdateStart repaints again.
  btn.UpdateEnd();
  EXPECT_NE(btn.DisplayedImage().cacheKey(), repainted);
}

// The preview line runs from (6, 24) to (24, 6); the pixel (19, 19) lies 6.4 pixels off it,
// inside a line of width 15 but outside one of width 1 or 10.
TEST(WebBtn, ThicknessPreviewIsClampedToOneAndFifteen) {
  // Each call uses a fresh button, so no earlier thickness can influence the result. The returned
  // image shares its pixel data by reference count and outlives the button.
  auto shown = [](float thickness) {
    TYnk3WebBtn btn;
    btn.ParamSet(nullptr, thickness);
    return btn.DisplayedImage();
  };
  const QImage thin = shown(3.0f);
  const QImage face = LoadBitmapResource("MTDEF30D");
  // If the face were white here, the checks at this pixel could not tell a covered pixel from a
  // bare one.
  ASSERT_NE(ynktest::PixelAt(face, 19, 19), White) << "the face must not be white there";

  // A thickness paired with one that must paint the same picture. The line width is a third of the
  // thickness, so 3 gives the lower bound 1 and 45 gives the upper bound 15.
  struct Case {
    float thickness;
    float sameAs;
  };
  // 0, 1 and -4 give widths below 1 and are raised to it, while 60 / 3 = 20 and 500 / 3 = 167 are
  // cut to 15. NaN compares false with both bounds, so it has to be sent to the lower one
  // deliberately.
  for (const Case& c : {Case{0.0f, 3.0f}, Case{1.0f, 3.0f}, Case{-4.0f, 3.0f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 3.0f}, Case{60.0f, 45.0f},
                        Case{500.0f, 45.0f}}) {
    EXPECT_TRUE(ImagesNear(shown(c.thickness), shown(c.sameAs), 0,
                           QStringLiteral("thickness_%1").arg(c.thickness)))
        << c.thickness;
  }
  EXPECT_NE(MaxDifference(shown(6.0f), thin), 0) << "6 / 3 = 2 is not clamped";
  // 30 / 3 = 10 lies inside the range and must stay thinner than the clamped 15.
  EXPECT_NE(MaxDifference(shown(30.0f), shown(45.0f)), 0);

  EXPECT_TRUE(StraightPixelNear(thin, 19, 19, ynktest::PixelAt(face, 19, 19), 0, "thin_off_line"));
  // Half of width 15 is 7.5, which reaches about 1.1 pixels beyond this pixel's centre. The pixel
  // is covered completely, edge smoothing included, so the match can be exact.
  EXPECT_TRUE(StraightPixelNear(shown(45.0f), 19, 19, White, 0, "thick_on_line"));
  // On the line itself a width-1 line lightens the face clearly.
  EXPECT_GT(qRed(thin.pixel(14, 15)), qRed(face.pixel(14, 15)) + 60);
}

TEST(WebBtn, RainbowColourSwapsToTheRainbowFaceAndBack) {
  TYnk3WebBtn btn;
  btn.ParamSet(nullptr, QStringLiteral("MTPEN30"));
  btn.ParamSet(nullptr, RainbowColor);
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTRBOW30"));
  // The dot is fully transparent: only the rainbow face shows.
  EXPECT_TRUE(ImagesNear(btn.DisplayedImage(), LoadBitmapResource("MTRBOW30D"), 0, "rainbow_face"));

  btn.ParamSet(nullptr, TAlphaColor{0xFFFF0000});
  // Leaving the rainbow colour brings the default face, not the MTPEN30 picture loaded first: the
  // earlier name is not remembered.
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTDEF30"));
  EXPECT_TRUE(StraightPixelNear(btn.DisplayedImage(), 15, 15, 0xFFFF0000, 0, "red_dot"));
  const QImage face = LoadBitmapResource("MTDEF30D");
  // The corner lies outside the dot, so the face must show there unchanged.
  EXPECT_TRUE(
      StraightPixelNear(btn.DisplayedImage(), 2, 2, ynktest::PixelAt(face, 2, 2), 0, "red_corner"));
}

TEST(WebBtn, ColourOnAPlainButtonStillSwapsItsFace) {
  TYnk3WebBtn btn;
  btn.ParamSet(nullptr, QStringLiteral("MTUNDO30"));
  btn.UpdateStart();
  btn.SetColor(RainbowColor);
  btn.UpdateEnd();
  EXPECT_EQ(btn.WebBtnType(), wbNormal);
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTRBOW30"));
  // No UpdateEnd follows: the setter swaps the face name at once, and only the painting waits.
  btn.SetColor(0xFF00FF00);
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTDEF30"));
}

TEST(WebBtn, DashPreviewFollowsTheDash) {
  auto shown = [](TStrokeDash dash) {
    TYnk3WebBtn btn;
    btn.ParamSet(nullptr, dash);
    return btn.DisplayedImage();
  };
  const QImage solid = shown(TStrokeDash::Solid);
  EXPECT_TRUE(StraightPixelNear(solid, 15, 15, White, 60, "dash_solid"));
  for (TStrokeDash d :
       {TStrokeDash::Dash, TStrokeDash::Dot, TStrokeDash::DashDot, TStrokeDash::DashDotDot})
    EXPECT_NE(MaxDifference(shown(d), solid), 0) << "dash " << static_cast<int>(d);
  // Differing from the solid line would not reveal two patterns painted alike, so these two are
  // also compared with each other.
  EXPECT_NE(MaxDifference(shown(TStrokeDash::Dot), shown(TStrokeDash::Dash)), 0);
}

TEST(WebBtn, MissingPictureRaisesAndKeepsTheButtonAsItWas) {
  TYnk3WebBtn btn;
  btn.ParamSet(nullptr, QStringLiteral("MTPEN30"));
  const qint64 picture = btn.BmpDefault().cacheKey();
  // Clears any earlier mark, so that a pending repaint found afterwards could only come from the
  // failed call.
  btn.UpdateStart();
  try {
    btn.SetResname(QStringLiteral("NOSUCHPICTURE30"));
    // FAIL returns from the test without throwing, so the handler below sees only the button's own
    // error.
    FAIL() << "no error for a missing picture";
  } catch (const EYnkError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NOSUCHPICTURE30"))) << e.what();
  }
  // Name, picture and pending mark must all be untouched, which means the new picture has to load
  // before any of them changes.
  EXPECT_EQ(btn.Resname(), QStringLiteral("MTPEN30"));
  EXPECT_EQ(btn.BmpDefault().cacheKey(), picture);
  EXPECT_FALSE(btn.IsUpdatePending());
  // Out of ParamSet too.
  EXPECT_THROW(btn.ParamSet(nullptr, QStringLiteral("NOSUCHPICTURE30")), EYnkError);
}

TEST(WebBtn, ParamDeleteHidesDropsTheHandlerAndKeepsTheImage) {
  // The host is never shown, so the test asks isHidden, the button's own flag; isVisible would be
  // false throughout. The host also deletes the button.
  QWidget host;
  auto* btn = new TYnk3WebBtn(&host);
  int clicks = 0;
  btn->ParamCmd([&](TYnk3WebBtn*) { ++clicks; }, TStampCommand{fcUNDO}, QStringLiteral("MTUNDO30"));
  EXPECT_FALSE(btn->isHidden());
  EXPECT_TRUE(btn->HasClickEvent());
  EXPECT_EQ(StampCommand(btn->Stamp()), fcUNDO);
  const qint64 shown = btn->DisplayedImage().cacheKey();

  btn->ParamDelete();
  EXPECT_TRUE(btn->isHidden());
  EXPECT_FALSE(btn->HasClickEvent());
  EXPECT_EQ(btn->Resname(), QStringLiteral("MTDEF30"));
  // The name already reads MTDEF30 while the image is still the undo picture: ParamDelete resets
  // the name without repainting.
  EXPECT_EQ(btn->DisplayedImage().cacheKey(), shown);

  // A deleted button can be reused: this one call places it, shows it again and paints the new
  // picture.
  btn->ParamSet(QPointF(40, 0), nullptr, QStringLiteral("MTREDO30"));
  EXPECT_FALSE(btn->isHidden());
  EXPECT_EQ(btn->pos(), QPoint(40, 0));
  EXPECT_TRUE(
      ImagesNear(btn->DisplayedImage(), LoadBitmapResource("MTREDO30D"), 0, "after_delete"));
}

TEST_F(WebBtnOnScreen, StateFollowsThePointerAndAClickReportsTheButton) {
  btn->ParamCmd(nullptr, TStampCommand{fcMenu}, QStringLiteral("MTMENU30"));
  std::vector<TYnk3WebBtn*> senders;
  // Installs the handler without touching the stamp set by ParamCmd, which the fcMenu check below
  // relies on.
  btn->ParamSet([&](TYnk3WebBtn* s) { senders.push_back(s); }, QStringLiteral("MTMENU30"));
  QSignalSpy spy(btn, &TYnk3WebBtn::Clicked);

  QTest::mouseMove(btn, QPoint(15, 15));
  // Modes are 0 for normal, 1 for pressed and 2 for hover. Enter and leave arrive through the
  // event loop, so they are polled for; the press and release that follow are checked at once.
  QTRY_COMPARE(btn->BtnMode(), 2);
  EXPECT_TRUE(ImagesNear(btn->DisplayedImage(), btn->BmpHover(), 0, "hover"));
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(btn->BtnMode(), 1);
  EXPECT_TRUE(ImagesNear(btn->DisplayedImage(), btn->BmpDown(), 0, "pressed"));
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(btn->BtnMode(), 2);
  // Stops the test here if the handler did not run, since senders[0] is read next.
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], btn);
  EXPECT_EQ(StampCommand(senders[0]->Stamp()), fcMenu);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<TYnk3WebBtn*>(), btn);

  // Any mouse button counts.
  QTest::mouseClick(btn, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(senders.size(), 2u);

  QTest::mouseMove(host.get(), QPoint(100, 50));
  QTRY_COMPARE(btn->BtnMode(), 0);
  EXPECT_TRUE(ImagesNear(btn->DisplayedImage(), btn->BmpDefault(), 0, "left"));
}

TEST_F(WebBtnOnScreen, AClickNeedsPressAndReleaseOnTheButton) {
  int clicks = 0;
  btn->ParamSet([&](TYnk3WebBtn*) { ++clicks; }, QStringLiteral("MTMENU30"));

  // Released outside.
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(15, 15));
  // The point is relative to the button, 50 pixels past its right edge but still inside the host.
  // The press grabbed the mouse, so the button receives this release.
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(80, 15));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(btn->BtnMode(), 0);

  // Dragged off and back: the press was cancelled on leaving.
  QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(15, 15));
  QTest::mouseMove(btn, QPoint(80, 15));
  EXPECT_EQ(btn->BtnMode(), 0);
  QTest::mouseMove(btn, QPoint(15, 15));
  // Coming back with the mouse button still held gives hover, not pressed, so the release that
  // follows completes no click.
  EXPECT_EQ(btn->BtnMode(), 2);
  QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(clicks, 0);

  // A full click still works afterwards, so the cancelled press leaves nothing behind.
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WebBtnOnScreen, AHandlerMayReconfigureItsOwnButton) {
  int clicks = 0;
  TYnk3WebBtn::TClickEvent second = [&](TYnk3WebBtn*) { clicks += 10; };
  btn->ParamSet(
      [&](TYnk3WebBtn* s) {
        ++clicks;
        // Replaces the handler while it is still running, so the button must cope with its stored
        // handler changing in the middle of the call.
        s->ParamSet(second, QStringLiteral("MTREDO30"));
      },
      QStringLiteral("MTUNDO30"));
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(15, 15));
  // The new handler must not run for the click that installed it; that would give 11 already.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(btn->Resname(), QStringLiteral("MTREDO30"));
  // The state repaint after the handler shows the new pictures, pointer over.
  EXPECT_TRUE(
      ImagesNear(btn->DisplayedImage(), LoadBitmapResource("MTREDO30H"), 0, "reconfigured"));
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(15, 15));
  // 1 + 10 = 11: only the second handler ran. The first one running again would have given 2, and
  // both together 12.
  EXPECT_EQ(clicks, 11);
}

TEST_F(WebBtnOnScreen, DisabledButtonIsFadedAndIgnoresClicks) {
  int clicks = 0;
  btn->ParamSet([&](TYnk3WebBtn*) { ++clicks; }, TAlphaColor{0xFFFF0000});
  // Grabs the widget as painted, because the fading is judged on what appears on screen. The
  // opaque red dot gives the centre full alpha while enabled, which makes the drop below 200
  // meaningful.
  const QImage enabled = ctest::Grab(btn);
  btn->setEnabled(false);
  const QImage disabled = ctest::Grab(btn);
  EXPECT_EQ(qAlpha(enabled.pixel(15, 15)), 255);
  EXPECT_LT(qAlpha(disabled.pixel(15, 15)), 200);
  QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(clicks, 0);
}

}  // namespace
