// The view: fitting, zoom limits and steps, bands, the desktop at scale 1, and the partial
// update of a stroke in progress against the whole composition after its commit.
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "SurfaceFixture.h"
#include "render/Marquee.h"
#include "render/Render.h"
#include "surface/Rects.h"
#include "surface/YnkView.h"

namespace {

// Drives a drawing view through simulated pointer, wheel and key input, then checks its zoom, its
// offset and the pixels of its displayed bitmap. The expected numbers rest on a view of 400 by
// 300, which one scale factor and an offset map to the image. Tests of drawing keep a copy of the
// bitmap from before the button is released and compare it with the bitmap after the commit, so
// the copy has to be taken before the release. The fixture's view and manager are shared by the
// steps inside a test, so zoom, keys and ink left by one step carry into the next.
QString SavePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QString path = dir.filePath(name);
  EXPECT_TRUE(image.save(path));
  return path;
}

// What the view shows, painted the plain way: the background, the ink and the selection
// (with its frame at AFrameZoom) composed by the painter, drawn smoothly at the view's zoom
// and offset over the bands' colour; the desktop at scale 1 shows its ink alone.
QImage PaintedView(const TYnkImage& AImage, const TYnkManager& AManager, float AFrameZoom) {
  const QImage& src = AImage.SrcBitmapGet();
  const bool desktop = AImage.YnkMode() == ymDesktop;
  const bool desktop1 = desktop && AImage.YnkZoomGet() == 1.0f;
  QImage composed(src.size(), QImage::Format_ARGB32_Premultiplied);
  composed.fill(Qt::transparent);
  {
    QPainter canvas(&composed);
    if (!desktop1) canvas.drawImage(0, 0, src);
    canvas.drawImage(0, 0, AImage.PenBitmapGet());
    if (!AImage.SelectedListGet().empty()) {
      QImage selected(src.size(), QImage::Format_ARGB32_Premultiplied);
      ExecuteBitmap(AImage.SelectedListGet(), selected);
      QPainter frame(&selected);
      frame.setRenderHint(QPainter::Antialiasing);
      DrawSelectRect(frame, AManager.SelectedRect(), AFrameZoom);
      frame.end();
      canvas.drawImage(0, 0, selected);
    }
  }
  if (desktop1) return composed;
  QImage view(AImage.DisplayedBitmap().size(), QImage::Format_ARGB32_Premultiplied);
  view.fill(desktop ? QColor(Qt::transparent) : QColor(Qt::black));
  QPainter canvas(&view);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  const TRectF S{0, 0, static_cast<float>(src.width()), static_cast<float>(src.height())};
  canvas.drawImage(ToQRectF(AImage.ImageToScreen(S)), composed, ToQRectF(S));
  return view;
}

}  // namespace

// What a case shows the strokes over: the whiteboard, the desktop, or a picture of a size in
// a colour.
struct TBackground {
  // Not explicit: a mode alone stands for its background in the case tables.
  TBackground(TYnkMode AMode = ymWbrd, QSize APicture = QSize(), QColor AColor = QColor())
      : mode(AMode), picture(APicture), color(AColor) {}
  TYnkMode mode;
  QSize picture;
  QColor color;
};

class SurfaceView : public SurfaceFixture {
 protected:
  // Opens ABackground with no history (a picture is saved in ADir first); the desktop with the
  // view resized to the capture, as the overlay is.
  void BackgroundOpen(const TBackground& ABackground, const QTemporaryDir* ADir = nullptr) {
    FImage->SetYnkManager(nullptr);
    const TYnkMode mode = ABackground.mode;
    if (mode == ymPict)
      FImage->Open(ymPict, SavePicture(*ADir, QStringLiteral("p.png"), ABackground.picture,
                                       ABackground.color));
    else
      FImage->Open(mode, QString());
    ASSERT_EQ(FImage->YnkMode(), mode);
    if (mode != ymDesktop) return;
    const QSize capture = FImage->SrcBitmapGet().size();
    ASSERT_FALSE(capture.isEmpty());
    FParent->resize(capture);
    ASSERT_TRUE(WaitUntil([&] { return FImage->size() == capture; }));
  }
};

// The whole composition, in each of the ways the view shows the image (the desktop at scale
// 1, unscaled at whole pixels beside bands, scaled), holds exactly what the painter gives.
TEST_F(SurfaceView, WholeCompositionIsThePaintersInEveryMapping) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name = nullptr;
    TBackground background;
    QPointF pan;  // a drag with Space held, by whole pixels
    int wheelSteps = 0;
  };
  const Case cases[] = {
      {"whiteboard at scale 1", {ymWbrd}, QPointF(), 0},
      {"whiteboard panned by whole pixels", {ymWbrd}, QPointF(37, 13), 0},
      {"translucent picture between bands",
       {ymPict, QSize(kWidth, 200), QColor(30, 160, 90, 120)},
       QPointF(),
       0},
      {"whiteboard zoomed", {ymWbrd}, QPointF(), 3},
      {"desktop at scale 1", {ymDesktop}, QPointF(), 0},
      {"desktop zoomed", {ymDesktop}, QPointF(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TYnkManager manager;
    ASSERT_NO_FATAL_FAILURE(BackgroundOpen(c.background, &dir));
    if (c.background.mode == ymDesktop) {
      FImage->BitmapCenter();
      FImage->BitmapUpdate();
      ASSERT_EQ(FImage->YnkZoomGet(), 1.0f);
    }
    FImage->SetYnkManager(&manager);
    if (!c.pan.isNull()) {
      FKeys = {32};
      Drag({QPointF(100, 100), QPointF(100, 100) + c.pan});
      FKeys.clear();
    }
    for (int i = 0; i < c.wheelSteps; ++i) Wheel(QPointF(133.3, 77.7), 120);
    // One stroke inside the selection's rectangle, one across it.
    FImage->YnkHeadSet(YnkPen, 0xC02040C0, 9, TStrokeDash::Solid);
    Drag({QPointF(40, 150), QPointF(120, 60), QPointF(200, 120)});
    FImage->YnkHeadSet(YnkMarker, 0xFFE0E020, 24, TStrokeDash::Solid);
    Drag({QPointF(60, 40), QPointF(150, 200), QPointF(300, 120)});
    FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 1, TStrokeDash::Solid);
    Drag({QPointF(10, 10), QPointF(260, 260)});
    ASSERT_FALSE(FImage->SelectedListGet().empty());
    const float frameZoom = FImage->YnkZoomGet();
    FImage->BitmapUpdate();
    EXPECT_TRUE(ynktest::ImagesNear(
        FImage->DisplayedBitmap(), PaintedView(*FImage, manager, frameZoom), 0,
        QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
  }
}

// The fit takes the smaller of the two side ratios and centres the rest. For 800 by 200 the ratios
// are 400/800 = 0.5 and 300/200 = 1.5, so the picture is shown 400 by 100 and (300 - 100) / 2 =
// 100 rows stay black above and below it. For 100 by 600 it is shown 50 wide, at x = (400 - 50) /
// 2 = 175.
TEST_F(SurfaceView, FitsBackgroundsWithBandsOnTheShortSide) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QSize picture;
    float zoom;
    TPointF offset;
    // View points on both sides of each picture edge, so an error of one pixel shows: in the wide
    // case row 99 is still band, rows 100 to 199 are picture and row 200 is band again.
    std::vector<QPoint> black;
    std::vector<QPoint> picturePixels;
  };
  const Case cases[] = {
      {"wide: bands above and below",
       QSize(800, 200),
       0.5f,
       TPointF{0, 100},
       {{200, 50}, {200, 99}, {200, 200}, {200, 299}},
       {{200, 100}, {0, 150}, {399, 199}}},
      {"tall: bands left and right",
       QSize(100, 600),
       0.5f,
       TPointF{175, 0},
       {{0, 150}, {174, 150}, {225, 150}, {399, 0}},
       {{175, 0}, {200, 150}, {224, 299}}},
      {"same shape, larger: no bands",
       QSize(800, 600),
       0.5f,
       TPointF{0, 0},
       {},
       {{0, 0}, {399, 299}}},
  };
  const QColor green(0, 160, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FImage->SetYnkManager(nullptr);
    FImage->Open(ymPict, SavePicture(dir, QStringLiteral("p.png"), c.picture, green));
    FImage->SetYnkManager(&FManager);
    ASSERT_EQ(FImage->YnkMode(), ymPict);
    EXPECT_FLOAT_EQ(FImage->YnkZoomGet(), c.zoom);
    EXPECT_FLOAT_EQ(FImage->YnkZoomMinGet(), c.zoom);
    // The limits follow the fitted zoom and are not fixed numbers: a picture fitted at 0.5 can be
    // enlarged to 16.
    EXPECT_FLOAT_EQ(FImage->YnkZoomMaxGet(), 32 * c.zoom);
    EXPECT_EQ(FImage->YnkOffsetGet(), c.offset);
    for (QPoint p : c.black)
      EXPECT_EQ(Shown(p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
    for (QPoint p : c.picturePixels) EXPECT_EQ(Shown(p.x(), p.y()), green) << p.x() << "," << p.y();
  }
}

// Since 32 is 2 to the fifth power, forty equal steps multiply the zoom by 2 to the power 1/8
// each, about 1.09. Rounding adds up over the steps, so the zoom after them is compared with a
// relative tolerance, while the two limits are compared exactly because the zoom is clamped to
// them.
TEST_F(SurfaceView, FortyStepsLeadFromTheFitToThirtyTwoTimesIt) {
  const float fit = FImage->YnkZoomGet();
  const TPointF centre = FImage->ScreenToImage(TPointF{kWidth / 2.0f, kHeight / 2.0f});
  // At the fit, a step out changes nothing.
  FImage->ViewZoom1();
  EXPECT_EQ(FImage->YnkZoomGet(), fit);
  EXPECT_EQ(FImage->YnkOffsetGet(), (TPointF{0, 0}));

  for (int i = 0; i < 40; ++i) FImage->ViewZoom0();
  EXPECT_NEAR(FImage->YnkZoomGet(), 32 * fit, 32 * fit * 1e-5);
  // The image point under the middle of the view was noted before zooming and must still be there,
  // so these steps zoom about the view's centre.
  const TPointF still = FImage->ImageToScreen(centre);
  EXPECT_NEAR(still.X, kWidth / 2.0f, 1e-2);
  EXPECT_NEAR(still.Y, kHeight / 2.0f, 1e-2);

  // This step goes past the limit and lands exactly on the maximum. The one after it must leave
  // the offset alone too, or the image would drift while the zoom stands still.
  FImage->ViewZoom0();
  EXPECT_EQ(FImage->YnkZoomGet(), FImage->YnkZoomMaxGet());
  const TPointF offset = FImage->YnkOffsetGet();
  FImage->ViewZoom0();
  EXPECT_EQ(FImage->YnkZoomGet(), FImage->YnkZoomMaxGet());
  EXPECT_EQ(FImage->YnkOffsetGet(), offset);

  // Five steps more than the way up needed, so the last ones run into the lower limit and the zoom
  // ends exactly at the fit, whatever rounding came before.
  for (int i = 0; i < 45; ++i) FImage->ViewZoom1();
  EXPECT_EQ(FImage->YnkZoomGet(), fit);
}

// Only the fit changes, and the source bitmap keeps its size. The ratios are 800/400 = 2 and
// 300/300 = 1, so the zoom stays 1 and the offset is (800 - 400) / 2 = 200. View point (100, 150)
// therefore lies in the left band, and (300, 20) shows image point (100, 20).
TEST_F(SurfaceView, ResizeFitsTheBackgroundWithoutRebuildingIt) {
  FParent->resize(800, 300);
  ASSERT_TRUE(WaitUntil([this] { return FImage->width() == 800; }));
  EXPECT_EQ(FImage->SrcBitmapGet().size(), QSize(kWidth, kHeight));
  EXPECT_FLOAT_EQ(FImage->YnkZoomGet(), 1.0f);
  EXPECT_EQ(FImage->YnkOffsetGet(), (TPointF{200, 0}));
  EXPECT_EQ(FImage->DisplayedBitmap().size(), QSize(800, 300));
  EXPECT_EQ(Shown(100, 150), QColor(Qt::black));
  EXPECT_EQ(Shown(300, 20), QColor(Qt::white));
}

// Without an area there is nothing to fit to, so the zoom must fall back to 1. A zoom of 0 would
// make the conversion from screen to image divide by zero, which the finite check would catch. The
// real fit comes with the first resize, here to half the board and so to 0.5.
TEST(SurfaceViewAlone, WhiteboardBuiltWithoutAreaIsFittedLater) {
  QWidget parent;
  parent.resize(0, 0);
  auto* image = new TYnkImage(&parent);
  ASSERT_TRUE(image->size().isEmpty());
  image->Open(ymWbrd, QString());
  const QSize board = image->SrcBitmapGet().size();
  EXPECT_FALSE(board.isEmpty());
  EXPECT_EQ(image->YnkZoomGet(), 1.0f);
  EXPECT_TRUE(std::isfinite(image->ScreenToImage(TPointF{10, 10}).X));
  parent.resize(board / 2);
  parent.show();
  ASSERT_TRUE(WaitUntil([&] { return image->size() == board / 2; }));
  EXPECT_FLOAT_EQ(image->YnkZoomGet(), 0.5f);
}

// The desktop's capture is held packed while the view is at scale 1. Zoomed in, out and in
// again, and composed for a save, it shows exactly the captured pixels: what the same image
// shows as a picture at the same zoom.
TEST(SurfaceViewAlone, PackedCaptureShowsItsPixelsZoomedAndSaved) {
  struct TClient final : TYnkViewClient {
    void ViewRepaint(const QRect&) override {}
    void ViewMoved() override {}
  } client;
  QImage capture(480, 270, QImage::Format_ARGB32_Premultiplied);
  capture.fill(QColor(0x6b, 0x6b, 0x6b));
  {
    QPainter canvas(&capture);
    canvas.fillRect(40, 30, 260, 180, QColor(0xf0, 0xf0, 0xf0));
    for (int line = 0; line < 8; ++line)
      canvas.drawText(50, 60 + line * 18, QStringLiteral("text of line %1").arg(line));
  }
  // A band of noise, held as it is among the packed ones.
  uint32_t seed = 1;
  for (int y = 220; y < 236; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(capture.scanLine(y));
    for (int x = 0; x < capture.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = seed | 0xff000000u;
    }
  }
  TYnkView desktop(client, capture.size());
  TYnkView picture(client, capture.size());
  desktop.BackgroundSet(ymDesktop, capture);
  picture.BackgroundSet(ymPict, capture);
  for (TYnkView* view : {&desktop, &picture}) {
    view->BitmapCenter();
    view->BitmapUpdate();
  }
  EXPECT_TRUE(desktop.SrcBitmap() == capture);
  EXPECT_TRUE(desktop.ImageCompose() == capture);
  const TPointF centre{200, 120};
  for (const int step : {+1, +1, -1, -1, +1}) {
    desktop.ViewZoomStep(centre, step);
    picture.ViewZoomStep(centre, step);
    ASSERT_EQ(desktop.YnkZoom(), picture.YnkZoom());
    // The desktop keeps covering the view; the picture is shown from the same point.
    picture.OffsetSet(desktop.YnkOffset());
    picture.BitmapUpdate();
    // At scale 1 the desktop shows its ink alone over the live desktop.
    if (desktop.YnkZoom() > 1.0f) {
      EXPECT_TRUE(desktop.DisplayedBitmap() == picture.DisplayedBitmap());
    }
  }
  EXPECT_GT(desktop.YnkZoom(), 1.0f);
  EXPECT_TRUE(desktop.ImageCompose() == capture);
}

TEST_F(SurfaceView, SameManagerOrNoneDoesNotRedraw) {
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 4, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(80, 60)});
  // QImage changes its cache key when its pixels are altered, so an equal key shows that nothing
  // was painted, even where a repaint would have given the same picture.
  const qint64 key = FImage->DisplayedBitmap().cacheKey();
  FImage->SetYnkManager(&FManager);
  EXPECT_EQ(FImage->DisplayedBitmap().cacheKey(), key);
  FImage->Redo();  // nothing to redo
  EXPECT_EQ(FImage->DisplayedBitmap().cacheKey(), key);
  // Taking the manager away leaves the last composed picture standing, ink included.
  FImage->SetYnkManager(nullptr);
  EXPECT_EQ(FImage->DisplayedBitmap().cacheKey(), key);
  FImage->Undo();  // no manager
  EXPECT_EQ(FImage->DisplayedBitmap().cacheKey(), key);
  // Another manager redraws: its drawing is empty.
  TYnkManager other;
  FImage->SetYnkManager(&other);
  EXPECT_NE(FImage->DisplayedBitmap().cacheKey(), key);
  // (65, 55) is the midpoint of the stroke from (50, 50) to (80, 60), so it is black exactly when
  // that stroke is shown.
  EXPECT_EQ(Shown(65, 55), QColor(Qt::white));
  // Besides bringing the ink back, this detaches the view from the local manager before that one
  // is destroyed at the end of the test.
  FImage->SetYnkManager(&FManager);
  EXPECT_EQ(Shown(65, 55), QColor(Qt::black));
}

// The widget shows the view's pixels as they are, whether a repaint is copied in one piece or
// in bands: a tall, narrow part, a short one and the whole view.
TEST_F(SurfaceView, PaintShowsTheViewPixelForPixel) {
  FImage->YnkHeadSet(YnkPen, 0xFF2080C0, 3, TStrokeDash::Solid);
  Press(QPointF(20, 5));
  for (int y = 12; y < kHeight - 5; y += 7) Move(QPointF(y % 2 != 0 ? 20 : 60, y));
  Idle();
  Release(QPointF(20, kHeight - 6));
  Drag({QPointF(100, 40), QPointF(390, 70)});
  const QImage view = FImage->DisplayedBitmap().convertToFormat(QImage::Format_ARGB32);
  for (const QRect part : {QRect(10, 0, 60, kHeight), QRect(90, 30, 310, 50), FImage->rect()}) {
    SCOPED_TRACE(testing::Message()
                 << part.x() << "," << part.y() << " " << part.width() << "x" << part.height());
    const QImage shown = FImage->grab(part).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(ynktest::ImagesNear(shown, view.copy(part), 0, QStringLiteral("paint-part")));
  }
}

TEST_F(SurfaceView, UndoWithoutCanUndoChangesNothing) {
  int signals = 0;
  QObject::connect(FImage, &TYnkImage::HistoryChanged, [&signals] { ++signals; });
  ASSERT_FALSE(FImage->CanUndo());
  const qint64 key = FImage->DisplayedBitmap().cacheKey();
  FImage->Undo();
  EXPECT_EQ(FImage->DisplayedBitmap().cacheKey(), key);
  EXPECT_EQ(signals, 0);
  EXPECT_TRUE(FManager.UndoList().empty());
}

// The stroke in progress is recomposed only in its region; after the commit the whole view is
// composed from the layers. Both must show the same pixels everywhere: nothing stale around the
// region, nothing missing at its edge or where it leaves the image.
TEST_F(SurfaceView, PartialUpdateMatchesTheWholeCompositionAfterTheCommit) {
  struct Case {
    const char* name;
    TYnkType kind;
    int wheelSteps;
    std::vector<QPointF> points;
    TStrokeDash dash = TStrokeDash::Solid;
  };
  const std::vector<QPointF> across{{60, 40}, {90, 120}, {160, 100}, {230, 180}, {300, 150}};
  const std::vector<QPointF> offEdge{{300, 200}, {380, 260}, {420, 330}, {500, 400}};
  // A star drawn in many short steps: later segments cross earlier ones.
  std::vector<QPointF> star;
  for (int i = 0; i <= 60; ++i) {
    const double a = i * 4 * std::numbers::pi / 5 / 6;  // five points, six steps an edge
    const double r = 90 - (i % 6) * 4;
    star.emplace_back(200 + r * std::sin(a), 150 - r * std::cos(a));
  }
  const Case cases[] = {
      {"pen at scale 1", YnkPen, 0, across},
      {"marker at scale 1", YnkMarker, 0, across},
      {"rainbow pen zoomed", YnkRbPen, 3, across},
      {"brush pen zoomed", YnkBrushPen, 5, across},
      {"marker zoomed", YnkMarker, 7, across},
      {"pen leaving the image", YnkPen, 0, offEdge},
      {"pen leaving the image zoomed", YnkPen, 2, offEdge},
      {"straight line zoomed", YnkLinePen, 4, across},
      {"pen crossing itself", YnkPen, 0, star},
      {"marker crossing itself zoomed", YnkMarker, 2, star},
      {"rainbow pen crossing itself", YnkRbPen, 0, star},
      {"brush pen crossing itself zoomed", YnkBrushPen, 1, star},
      {"dashed pen crossing itself", YnkPen, 0, star, TStrokeDash::Dash},
  };
  // Over the picture-like whiteboard, and over the desktop, which at scale 1 composes in the
  // view itself. The desktop's view is compared as it shows over a white desktop: where ink is
  // nearly transparent its straight colour means nothing.
  bool desktop = false;
  const auto Seen = [&desktop](const QImage& AView) {
    QImage seen(AView.size(), QImage::Format_RGB32);
    seen.fill(Qt::white);
    QPainter(&seen).drawImage(0, 0, AView);
    return desktop ? seen : AView.copy();
  };
  for (const bool onDesktop : {false, true}) {
    desktop = onDesktop;
    SCOPED_TRACE(desktop ? "desktop" : "whiteboard");
    if (desktop) {
      ASSERT_NO_FATAL_FAILURE(BackgroundOpen({ymDesktop}));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TYnkManager manager;
      FImage->SetYnkManager(&manager);
      FImage->BitmapCenter();
      // An odd pointer position gives a fractional offset.
      for (int i = 0; i < c.wheelSteps; ++i) Wheel(QPointF(133.3, 77.7), 120);
      // Ink already there, under the new stroke.
      FImage->YnkHeadSet(YnkPen, 0xFF2040C0, 9, TStrokeDash::Solid);
      Drag({QPointF(40, 150), QPointF(380, 100)});

      FImage->YnkHeadSet(c.kind, 0xFFE03010, 11, c.dash);
      Press(c.points.front());
      for (size_t i = 1; i < c.points.size(); ++i) {
        Move(c.points[i]);
        Idle();  // several drawings, each over the previous one
      }
      const QImage preview = Seen(FImage->DisplayedBitmap());
      Release(c.points.back());
      const QImage committed = Seen(FImage->DisplayedBitmap());
      const int difference = MaxDifference(preview, committed, preview.rect());
      EXPECT_LE(difference, 3);
      if (difference > 3) {
        const QString name =
            QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        DumpImage(preview, QStringLiteral("surface_partial_preview_") + name);
        DumpImage(committed, QStringLiteral("surface_partial_committed_") + name);
      }
    }
  }
}

// A commit recomposes only the region of its stroke; the view must then hold exactly what a
// whole composition gives, bit for bit: at scale 1 (where the region goes straight across, also
// beside bands and over a translucent picture), zoomed, and over the desktop at scale 1.
TEST_F(SurfaceView, CommitRecomposesItsRegionExactlyAsTheWholeView) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name = nullptr;
    TBackground background;
    int wheelSteps = 0;
    // Zoomed, Qt samples a region of the image in the last bit unlike the whole of it.
    int tolerance = 0;
  };
  const Case cases[] = {
      {"whiteboard at scale 1", {ymWbrd}, 0},
      {"whiteboard zoomed", {ymWbrd}, 3, 1},
      {"translucent picture between bands at scale 1",
       {ymPict, QSize(kWidth, 200), QColor(30, 160, 90, 120)},
       0},
      {"desktop at scale 1", {ymDesktop}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TYnkManager manager;
    ASSERT_NO_FATAL_FAILURE(BackgroundOpen(c.background, &dir));
    if (c.background.mode == ymPict) {
      ASSERT_EQ(FImage->YnkOffsetGet(), (TPointF{0, 50}));
    }
    if (c.background.mode == ymDesktop) {
      FImage->BitmapCenter();
      ASSERT_EQ(FImage->YnkZoomGet(), 1.0f);
    }
    FImage->SetYnkManager(&manager);
    for (int i = 0; i < c.wheelSteps; ++i) Wheel(QPointF(133.3, 77.7), 120);
    struct Stroke {
      TYnkType kind = YnkPen;
      TAlphaColor color = 0;
      float width = 0;
      std::initializer_list<QPointF> points;
    };
    // Pens and markers crossing each other, translucent ink over translucent ink.
    const Stroke strokes[] = {
        {YnkPen, 0xFF2040C0, 9, {{40, 150}, {200, 60}, {380, 100}}},
        {YnkMarker, 0xFFE0E020, 24, {{60, 40}, {150, 200}, {300, 120}}},
        {YnkPen, 0x80E03010, 5, {{30, 90}, {220, 180}, {390, 60}}},
        {YnkMarker, 0xFF10A0F0, 14, {{100, 250}, {210, 30}, {260, 270}}},
    };
    const auto expectWhole = [&] {
      const QImage partial = FImage->DisplayedBitmap().copy();
      FImage->BitmapUpdate();
      const QImage whole = FImage->DisplayedBitmap();
      EXPECT_TRUE(ynktest::ImagesNear(
          partial, whole, c.tolerance,
          QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
    };
    for (const Stroke& stroke : strokes) {
      SCOPED_TRACE(&stroke - strokes);
      FImage->YnkHeadSet(stroke.kind, stroke.color, stroke.width, TStrokeDash::Solid);
      Drag(stroke.points);
      expectWhole();
    }
    // A freehand loop over all of them, drawn in frames and smoothed at the release: its rows
    // cross it twice, and the frames drew other points than the ones committed.
    SCOPED_TRACE("smoothed loop");
    FSetup.IsSmoothing = true;
    FImage->YnkHeadSet(YnkPen, 0xC02080F0, 7, TStrokeDash::Solid);
    const auto loop = [](int i) {
      return QPointF(200 + 150 * std::sin(i * 0.08), 150 - 110 * std::cos(i * 0.08));
    };
    Press(loop(0));
    for (int i = 1; i <= 90; ++i) {
      // A spike the smoothing takes in: the frames drew it, the commit does not reach it.
      Move(loop(i) + QPointF(0, i == 45 ? 40.0 : (i % 3) * 2.0));
      if (i % 7 == 0) Idle();
    }
    Idle();
    Release(loop(90));
    FSetup.IsSmoothing = false;
    expectWhole();
  }
}

// A dashed stroke drawn in frames that end anywhere in its pattern: inside a dash, exactly at a
// dash's end, inside a gap, at a gap's end. Each frame goes on with the dashes the previous one
// cut and redraws only the dashes that changed; the preview must show what the commit draws,
// within the tolerance of the partial update above (Qt's strokes clipped to the redrawn region
// differ from unclipped ones in the last bit).
TEST_F(SurfaceView, DashedPreviewGoesOnWithThePatternAtEveryFrameSplit) {
  struct Case {
    const char* name;
    TYnkType kind;
    TStrokeDash dash;
    std::vector<QPointF> points;
    // The numbers of points drawn by each frame (a last frame draws the rest).
    std::vector<size_t> frames;
  };
  // A point every 4 pixels: at width 6 the dashes are 24 long and the gaps 12, so 3 points end
  // inside the first dash, 7 at its end, 9 inside the gap, 10 at its end, 14 inside a dash.
  std::vector<QPointF> line;
  for (int k = 0; k <= 70; ++k) line.emplace_back(40 + 4 * k, 60);
  std::vector<QPointF> star;
  for (int i = 0; i <= 90; ++i) {
    const double a = i * 4 * std::numbers::pi / 5 / 9;
    const double r = 110 - (i % 9) * 5;
    star.emplace_back(200 + r * std::sin(a), 150 - r * std::cos(a));
  }
  std::vector<size_t> uneven;
  for (size_t n = 2, step = 1; n < star.size(); step = step % 11 + 3, n += step)
    uneven.push_back(n);
  std::vector<size_t> everyPoint;
  for (size_t n = 2; n <= star.size(); ++n) everyPoint.push_back(n);
  const Case cases[] = {
      {"line split in dashes and gaps",
       YnkPen,
       TStrokeDash::Dash,
       line,
       {3, 7, 9, 10, 14, 15, 16, 40}},
      {"line of dots, one frame a point", YnkPen, TStrokeDash::Dot, line, everyPoint},
      {"star, uneven frames", YnkPen, TStrokeDash::Dash, star, uneven},
      {"star, dash dot dot, every point", YnkPen, TStrokeDash::DashDotDot, star, everyPoint},
      {"marker star, dash dot, uneven frames", YnkMarker, TStrokeDash::DashDot, star, uneven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FImage->YnkHeadSet(c.kind, 0xFFE03010, 6, c.dash);
    Press(c.points.front());
    size_t next = 0;
    for (size_t i = 1; i < c.points.size(); ++i) {
      Move(c.points[i]);
      if (next < c.frames.size() && c.frames[next] == i + 1) {
        Idle();
        ++next;
      }
    }
    Idle();
    const QImage preview = FImage->DisplayedBitmap().copy();
    Release(c.points.back());
    const QImage committed = FImage->DisplayedBitmap().copy();
    const int difference = MaxDifference(preview, committed, preview.rect());
    EXPECT_LE(difference, 3);
    if (difference > 3) {
      const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
      DumpImage(preview, QStringLiteral("dashed_preview_") + name);
      DumpImage(committed, QStringLiteral("dashed_committed_") + name);
    }
    FImage->Undo();
  }
}

// A drag that records nothing (a lasso around no ink) leaves nothing of its drawing in the
// view, at scale 1, where the drawing goes to the view directly, and zoomed.
TEST_F(SurfaceView, ADragThatRecordsNothingLeavesNothingBehind) {
  for (const int wheelSteps : {0, 3}) {
    SCOPED_TRACE(wheelSteps);
    for (int i = 0; i < wheelSteps; ++i) Wheel(QPointF(101.5, 99.5), 120);
    const QImage before = FImage->DisplayedBitmap().copy();
    FImage->YnkHeadSet(YnkSelectLasso, 0xFF000000, 1, TStrokeDash::Solid);
    Press(QPointF(150, 120));
    for (const QPointF p : {QPointF(220, 130), QPointF(230, 200), QPointF(160, 190)}) {
      Move(p);
      Idle();
    }
    EXPECT_GT(MaxDifference(FImage->DisplayedBitmap(), before), 100) << "the lasso is shown";
    Release(QPointF(160, 190));
    ASSERT_TRUE(FImage->SelectedListGet().empty());
    EXPECT_LE(MaxDifference(FImage->DisplayedBitmap(), before), 0);
  }
}

// The rectangle is first dragged large and then small, so the second update must also clear the
// area that only the large one covered. The reference is the same small rectangle drawn directly,
// after an undo has removed the first. Both pictures show a stroke in progress, so no difference
// at all is allowed.
TEST_F(SurfaceView, AShrinkingShapeLeavesNothingBehind) {
  FImage->YnkHeadSet(YnkRectPen, 0xFF000000, 5, TStrokeDash::Solid);
  for (int i = 0; i < 3; ++i) Wheel(QPointF(101.5, 99.5), 120);
  Press(QPointF(100, 100));
  Move(QPointF(380, 280));
  Idle();
  Move(QPointF(150, 140));
  Idle();
  const QImage shrunk = FImage->DisplayedBitmap().copy();
  Release(QPointF(150, 140));
  FImage->Undo();

  Press(QPointF(100, 100));
  Move(QPointF(150, 140));
  Idle();
  const QImage direct = FImage->DisplayedBitmap().copy();
  Release(QPointF(150, 140));
  EXPECT_EQ(MaxDifference(shrunk, direct, shrunk.rect()), 0);
}

TEST_F(SurfaceView, DesktopAtScale1IsTransparentWithoutInkAndZoomedCoversTheView) {
  ASSERT_NO_FATAL_FAILURE(BackgroundOpen({ymDesktop}));
  const QSize capture = FImage->SrcBitmapGet().size();
  FImage->SetYnkManager(&FManager);
  ASSERT_EQ(FImage->YnkZoomGet(), 1.0f);

  FImage->YnkHeadSet(YnkMarker, 0xFF00A000, 12, TStrokeDash::Solid);
  Press(QPointF(20, 20));
  Move(QPointF(120, 60));
  Move(QPointF(200, 30));
  Idle();
  const QImage preview = FImage->DisplayedBitmap().copy();
  Release(QPointF(200, 30));
  const QImage& shown = FImage->DisplayedBitmap();
  EXPECT_LE(MaxDifference(preview, shown, shown.rect()), 2);
  EXPECT_EQ(shown.pixelColor(5, capture.height() - 5).alpha(), 0);
  EXPECT_EQ(shown.pixelColor(capture.width() - 5, 5).alpha(), 0);
  EXPECT_NEAR(shown.pixelColor(120, 60).alpha(), 128, 1);  // a marker at half opacity

  const auto allOpaque = [this] {
    const QImage& image = FImage->DisplayedBitmap();
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7)
        if (image.pixelColor(x, y).alpha() != 255) return false;
    return image.pixelColor(image.width() - 1, image.height() - 1).alpha() == 255;
  };
  Wheel(QPointF(10, 10), 120);
  EXPECT_GT(FImage->YnkZoomGet(), 1.0f);
  EXPECT_TRUE(allOpaque());
  // Panning as far as possible either way never shows a view edge beyond the capture.
  FKeys = {32};
  Drag({QPointF(10, 10), QPointF(5000, 5000)});
  EXPECT_EQ(FImage->YnkOffsetGet(), (TPointF{0, 0}));
  EXPECT_TRUE(allOpaque());
  Drag({QPointF(500, 500), QPointF(-5000, -5000)});
  const TPointF far = FImage->YnkOffsetGet();
  EXPECT_FLOAT_EQ(far.X, capture.width() - capture.width() * FImage->YnkZoomGet());
  EXPECT_FLOAT_EQ(far.Y, capture.height() - capture.height() * FImage->YnkZoomGet());
  EXPECT_TRUE(allOpaque());
}

TEST_F(SurfaceView, ZoomDuringAStrokeShowsTheWholeStrokeAtTheNewScale) {
  // One freehand kind, whose earlier points have to be drawn again at the new scale, and one shape
  // that is spanned between its start and the pointer.
  for (TYnkType kind : {YnkPen, YnkRectPen}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FImage->BitmapCenter();
    FImage->BitmapUpdate();
    FImage->YnkHeadSet(kind, 0xFFE03010, 7, TStrokeDash::Solid);
    Press(QPointF(150, 100));
    Move(QPointF(190, 140));
    Idle();
    // Zooming with the button still down moves the part already drawn, so updating just the region
    // around the newest point would leave old pixels behind.
    FImage->ViewZoom0();
    FImage->ViewZoom0();
    Move(QPointF(230, 170));
    Idle();
    const QImage preview = FImage->DisplayedBitmap().copy();
    Release(QPointF(230, 170));
    EXPECT_LE(MaxDifference(preview, FImage->DisplayedBitmap(), preview.rect()), 3);
    // Removes the stroke so that the second kind starts without ink from the first.
    FImage->Undo();
  }
}
