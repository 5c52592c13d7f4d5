// Selection editing on the surface (handles under the pointer at any zoom, the drag's preview
// and its commit) and the cursors the surface shows while hovering.
#include <cmath>
#include <numbers>
#include <optional>

#include "SurfaceFixture.h"
#include "model/Transforms.h"
#include "render/Render.h"
#include "resources/CursorSpots.h"
#include "surface/YnkCursor.h"

using ynktest::ChannelDistance;
using ynktest::PixelAt;

namespace {

constexpr uint16_t kSpace = 32;
constexpr TAlphaColor kBlue = 0xFF0000FF;

}  // namespace

class SurfaceSelect : public SurfaceFixture {
 protected:
  // A blue stroke from (100, 100) to (160, 145), selected with a rectangle around it. Its
  // middle point (130, 125) is off the whiteboard's ruling.
  void SelectStroke() {
    FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
    Drag({QPointF(100, 100), QPointF(130, 125), QPointF(160, 145)});
    FImage->YnkHeadSet(YnkSelectRect, kBlue, 6, TStrokeDash::Solid);
    Drag({QPointF(80, 80), QPointF(180, 160)});
    ASSERT_FALSE(FImage->SelectedListGet().empty());
    FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  }
  // The selection's frame in control space.
  TRectF Frame() const { return FImage->ImageToScreen(FManager.SelectedRect()); }
  TYnkType HandleAt(float x, float y) {
    Hover(QPointF(x, y));
    return FImage->CrYnkEditGet();
  }
  qint64 CursorKey() const { return FImage->cursor().pixmap().cacheKey(); }
  qint64 PictureKey(std::string_view name) const { return CursorPicture(name).pixmap().cacheKey(); }
  QColor CursorPixel(int x, int y) const {
    return FImage->cursor().pixmap().toImage().pixelColor(x, y);
  }
};

TEST_F(SurfaceSelect, WithoutSelectionNothingIsAHandle) {
  FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  Drag({QPointF(100, 100), QPointF(160, 140)});
  for (QPointF p : {QPointF(130, 120), QPointF(100, 100), QPointF(95, 95), QPointF(5, 5)}) {
    Hover(p);
    EXPECT_EQ(FImage->CrYnkEditGet(), YnkEditNone);
  }
}

TEST_F(SurfaceSelect, HandlesKeepTheirSizeInControlPixelsAtEveryZoom) {
  SelectStroke();
  const TRectF S = FManager.SelectedRect();
  for (int steps : {0, 30}) {
    SCOPED_TRACE(steps);
    // Zoom in about the frame's top-left corner, which stays where it is.
    const TPointF tl = FImage->ImageToScreen(TPointF{S.Left, S.Top});
    for (int i = 0; i < steps; ++i) Wheel(QPointF(tl.X, tl.Y), 120);
    if (steps > 0) {
      ASSERT_GT(FImage->YnkZoomGet(), 20.0f);
    }
    const TRectF f = Frame();
    EXPECT_NEAR(f.Left, tl.X, 0.01);
    EXPECT_EQ(HandleAt(f.Left + 2, f.Top + 10), YnkEditMove);
    EXPECT_EQ(HandleAt(f.Left - 3, f.Top + 10), YnkEditLeft);
    EXPECT_EQ(HandleAt(f.Left - 4.5f, f.Top - 4.5f), YnkEditTL);
    EXPECT_EQ(HandleAt(f.Left + 10, f.Top - 4), YnkEditTop);
    EXPECT_EQ(HandleAt(f.Left - 10, f.Top + 10), YnkEditRotate);
    EXPECT_EQ(HandleAt(f.Left + 10, f.Top - 14), YnkEditRotate);
    EXPECT_EQ(HandleAt(f.Left - 17, f.Top + 10), YnkEditNone);
  }
}

TEST_F(SurfaceSelect, MoveDragShowsAHalfOpaquePreviewAndCommitsTheEdit) {
  SelectStroke();
  const TRectF S = FManager.SelectedRect();
  const TPolygon points = FImage->SelectedListGet().front()->YnkPoints;
  const TPointF mid = points[1];  // on the stroke: (130, 125) at scale 1
  ASSERT_EQ(FImage->YnkZoomGet(), 1.0f);

  // A point on the frame line moves.
  EXPECT_EQ(HandleAt(S.Left, (S.Top + S.Bottom) / 2), YnkEditMove);
  Hover(QPointF(mid.X, mid.Y));
  ASSERT_EQ(FImage->CrYnkEditGet(), YnkEditMove);
  Press(QPointF(mid.X, mid.Y));
  Move(QPointF(mid.X + 100, mid.Y + 60));
  Idle();
  // While dragged the selection is shown only at its new place, at half opacity, and the old
  // place shows the background.
  EXPECT_EQ(Shown(static_cast<int>(mid.X), static_cast<int>(mid.Y)), QColor(Qt::white));
  const QColor preview = Shown(static_cast<int>(mid.X) + 100, static_cast<int>(mid.Y) + 60);
  EXPECT_NEAR(preview.red(), 128, 2);
  EXPECT_NEAR(preview.green(), 128, 2);
  EXPECT_EQ(preview.blue(), 255);
  // The edit's kind stays while dragging, whatever lies under the pointer.
  Move(QPointF(390, 290));
  Move(QPointF(mid.X + 100, mid.Y + 60));
  Idle();
  Release(QPointF(mid.X + 100, mid.Y + 60));

  EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
  EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Translate(100, 60));
  EXPECT_EQ(FManager.SelectedRect(),
            (TRectF{S.Left + 100, S.Top + 60, S.Right + 100, S.Bottom + 60}));
  EXPECT_EQ(Shown(static_cast<int>(mid.X) + 100, static_cast<int>(mid.Y) + 60), QColor(kBlue));
  EXPECT_EQ(Shown(static_cast<int>(mid.X), static_cast<int>(mid.Y)), QColor(Qt::white));
}

// The whole image as the preview must show it: the background with the selected strokes
// transformed by M at half opacity (nothing else is drawn in these tests).
QImage PreviewExpected(const TYnkImage& AImage, const TAr3x3& M) {
  QImage expected = AImage.SrcBitmapGet().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage tmp(expected.size(), QImage::Format_ARGB32_Premultiplied);
  tmp.fill(Qt::transparent);
  ExecuteBitmapTemp(AImage.SelectedListGet(), M, tmp);
  QPainter canvas(&expected);
  canvas.setOpacity(MarkerOpacity);
  canvas.drawImage(0, 0, tmp);
  return expected;
}

TEST_F(SurfaceSelect, PreviewIsTheTransformedSelectionAtHalfOpacityOverTheWholeImage) {
  struct Case {
    const char* name = nullptr;
    QPointF from;  // relative to the frame's top-left corner (control = image space here)
    QPointF by;
    // Where an earlier drawing went, when not a third of the way: what it showed must go.
    std::optional<QPointF> via = std::nullopt;
  };
  SelectStroke();
  ASSERT_EQ(FImage->YnkZoomGet(), 1.0f);
  ASSERT_EQ(FImage->YnkOffsetGet(), (TPointF{0, 0}));
  const TRectF S = FManager.SelectedRect();
  const Case cases[] = {
      {"move", QPointF(S.Width() / 2, S.Height() / 2), QPointF(-60, 37)},
      {"move out of the image", QPointF(S.Width() / 2, S.Height() / 2), QPointF(250, 120)},
      {"scale from the bottom-right corner", QPointF(S.Width() + 3, S.Height() + 3),
       QPointF(40, -20)},
      {"rotate", QPointF(-10, S.Height() / 2), QPointF(30, -40)},
      {"scale up, then down below the start", QPointF(S.Width() + 3, S.Height() + 3),
       QPointF(-40, -30), QPointF(60, 45)},
      {"rotate far, then back a little", QPointF(-10, S.Height() / 2), QPointF(10, -8),
       QPointF(60, -70)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF start = QPointF(S.Left, S.Top) + c.from;
    Hover(start);
    ASSERT_NE(FImage->CrYnkEditGet(), YnkEditNone);
    Press(start);
    // Several drawings, as a real drag makes them.
    Move(start + c.via.value_or(c.by / 3));
    Idle();
    Move(start + c.by);
    Idle();
    const QImage expected = PreviewExpected(*FImage, FImage->TransGet());
    const int worst = MaxDifference(FImage->DisplayedBitmap(), expected, expected.rect());
    if (worst > 2) {
      DumpImage(FImage->DisplayedBitmap(), QStringLiteral("preview-actual"));
      DumpImage(expected, QStringLiteral("preview-expected"));
    }
    EXPECT_LE(worst, 2);
    // Back where it started: nothing is recorded but an identity edit.
    Move(start);
    Idle();
    Release(start);
    EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Identity);
  }
}

// A selection with too many points to draw again at every frame is rotated or scaled through
// its picture: the preview still shows the strokes where the exact drawing puts them (the
// picture's resampled edges aside), and the release records the drag as any other.
TEST_F(SurfaceSelect, ALargeSelectionIsPreviewedThroughItsPictureWhereTheStrokesGo) {
  // One stroke of 24,000 points (recorded directly; drawn by hand it would take as long).
  TYnkHead head;
  head.YnkType = YnkPen;
  head.YnkColor = kBlue;
  head.YnkWidth = 6;
  TPolygon points;
  for (int i = 0; i < 24000; ++i) {
    const double t = i / 24000.0;
    points.push_back(TPointF{static_cast<float>(110 + 120 * t + 20 * std::sin(t * 40)),
                             static_cast<float>(100 + 60 * t + 20 * std::cos(t * 40))});
  }
  FManager.Add(head, points, false);
  FImage->YnkHeadSet(YnkSelectRect, kBlue, 6, TStrokeDash::Solid);
  Drag({QPointF(60, 50), QPointF(300, 210)});
  ASSERT_EQ(FImage->SelectedListGet().size(), 1u);
  const TRectF S = FManager.SelectedRect();
  struct Case {
    const char* name = nullptr;
    QPointF from;  // relative to the frame's top-left corner
    QPointF by;
    bool sameWidths = false;  // the picture's widths scale with it
  };
  const Case cases[] = {
      {"rotate", QPointF(-10, S.Height() / 2), QPointF(30, -40), true},
      {"scale", QPointF(S.Width() + 3, S.Height() + 3), QPointF(20, 12), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF start = QPointF(S.Left, S.Top) + c.from;
    Hover(start);
    ASSERT_NE(FImage->CrYnkEditGet(), YnkEditNone);
    Press(start);
    Move(start + c.by / 2);
    Idle();
    Move(start + c.by);
    Idle();
    const QImage expected = PreviewExpected(*FImage, FImage->TransGet());
    const QImage& shown = FImage->DisplayedBitmap();
    const QImage ground =
        FImage->SrcBitmapGet().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Every pixel the exact preview inks fully is inked in the shown one, and the shown one
    // inks nothing far from the exact ink.
    int inked = 0;
    int missing = 0;
    int stray = 0;
    for (int y = 1; y < expected.height() - 1; ++y) {
      for (int x = 1; x < expected.width() - 1; ++x) {
        const bool exact = ChannelDistance(PixelAt(expected, x, y), PixelAt(ground, x, y)) > 100;
        const bool there = ChannelDistance(PixelAt(shown, x, y), PixelAt(ground, x, y)) > 20;
        bool nearExact = false;
        for (int dy = -1; dy <= 1 && !nearExact; ++dy)
          for (int dx = -1; dx <= 1 && !nearExact; ++dx)
            nearExact = ChannelDistance(PixelAt(expected, x + dx, y + dy),
                                        PixelAt(ground, x + dx, y + dy)) > 0;
        inked += exact ? 1 : 0;
        missing += exact && !there ? 1 : 0;
        stray += there && !nearExact && c.sameWidths ? 1 : 0;
      }
    }
    EXPECT_GT(inked, 1000);
    EXPECT_LE(missing, inked / 100) << "of " << inked;
    EXPECT_EQ(stray, 0);
    const TAr3x3 trans = FImage->TransGet();
    Release(start + c.by);
    EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
    EXPECT_EQ(Last().YnkHead.Trans, trans);
    FImage->Undo();
  }
}

TEST_F(SurfaceSelect, ClickOnAHandleRecordsTheIdentityAndKeepsTheSelection) {
  SelectStroke();
  const TRectF S = FManager.SelectedRect();
  const size_t before = FManager.UndoList().size();
  for (QPointF p : {QPointF(S.Right + 3, S.Bottom + 3), QPointF(S.Left - 10, S.Top)}) {
    Hover(p);
    ASSERT_NE(FImage->CrYnkEditGet(), YnkEditNone);
    Press(p);
    Release(p);
    EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
    EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Identity);
    EXPECT_EQ(FManager.SelectedRect(), S);
    EXPECT_FALSE(FImage->SelectedListGet().empty());
  }
  EXPECT_EQ(FManager.UndoList().size(), before + 2);
}

TEST_F(SurfaceSelect, APressActsOnTheHandleUnderItWithoutAHoverBefore) {
  SelectStroke();  // presses and drags only: nothing hovered since the selection was made
  const TRectF S = FManager.SelectedRect();
  const QPointF inside((S.Left + S.Right) / 2, (S.Top + S.Bottom) / 2);
  Press(inside);
  Move(inside + QPointF(20, 10));
  Idle();
  Release(inside + QPointF(20, 10));
  EXPECT_EQ(Last().YnkHead.YnkType, YnkEdit);
  EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Translate(20, 10));

  // After zooming with the wheel the handles lie elsewhere; the press still finds the right one.
  Hover(QPointF(390, 290));
  const TRectF moved = FManager.SelectedRect();
  Wheel(QPointF(5, 5), 120);
  const TRectF f = Frame();
  ASSERT_GT(f.Left - 3, 0);
  const size_t before = FManager.UndoList().size();
  Press(QPointF(f.Left - 3, (f.Top + f.Bottom) / 2));
  Release(QPointF(f.Left - 3, (f.Top + f.Bottom) / 2));
  EXPECT_EQ(FManager.UndoList().size(), before + 1);
  EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Identity);
  EXPECT_EQ(FManager.SelectedRect(), moved);

  // A press off the handles drops the selection.
  Press(QPointF(5, 5));
  Release(QPointF(5, 5));
  EXPECT_TRUE(FImage->SelectedListGet().empty());
}

TEST_F(SurfaceSelect, RightHandleDraggedPastTheLeftEdgeMirrors) {
  SelectStroke();
  const TRectF S = FManager.SelectedRect();
  const float W = S.Width();
  const QPointF start(S.Right + 2, (S.Top + S.Bottom) / 2);
  Hover(start);
  ASSERT_EQ(FImage->CrYnkEditGet(), YnkEditRight);
  Press(start);
  Move(start - QPointF(W / 2, 0));
  Move(start - QPointF(1.5 * W, 0));
  Idle();
  Release(start - QPointF(1.5 * W, 0));
  const TAr3x3 M = Last().YnkHead.Trans;
  EXPECT_FLOAT_EQ(M.m[0], -0.5f);
  EXPECT_EQ(M.m[4], 1.0f);
  const TRectF after = FManager.SelectedRect();
  // The left edge stays; the selection now lies left of it (strokes' bounds are recomputed
  // with their width, so compare loosely).
  EXPECT_NEAR(after.Right, S.Left, 4);
  EXPECT_NEAR(after.Left, S.Left - W / 2, 4);
}

TEST_F(SurfaceSelect, AFullTurnOfTheRotationHandleGivesTheIdentity) {
  SelectStroke();
  const TRectF S = FManager.SelectedRect();
  const QPointF c((S.Left + S.Right) / 2, (S.Top + S.Bottom) / 2);
  const QPointF start(S.Right + 10, c.y());
  Hover(start);
  ASSERT_EQ(FImage->CrYnkEditGet(), YnkEditRotate);
  Press(start);
  const double r = start.x() - c.x();
  for (int i = 1; i <= 16; ++i) {
    const double a = i * 2 * std::numbers::pi / 16;
    Move(c + QPointF(r * std::cos(a), r * std::sin(a)));
    if (i == 4) {
      Idle();
      // A quarter turn on the way.
      const TPointF q = Ar3x3Point(
          TPointF{static_cast<float>(c.x() + 10), static_cast<float>(c.y())}, FImage->TransGet());
      EXPECT_NEAR(q.X, c.x(), 1e-3);
      EXPECT_NEAR(q.Y, c.y() + 10, 1e-3);
    }
  }
  Move(start);
  Idle();
  Release(start);
  EXPECT_EQ(Last().YnkHead.Trans, Ar3x3Identity);
  EXPECT_EQ(FManager.SelectedRect(), S);
}

TEST_F(SurfaceSelect, LassoSelectsWhatItSurroundsAndAnEmptyLassoDeselects) {
  FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  Drag({QPointF(100, 100), QPointF(160, 140)});
  Drag({QPointF(300, 100), QPointF(340, 140)});
  FImage->YnkHeadSet(YnkSelectLasso, kBlue, 6, TStrokeDash::Solid);
  Drag({QPointF(80, 80), QPointF(200, 80), QPointF(200, 170), QPointF(80, 170), QPointF(80, 81)});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelect);
  ASSERT_EQ(FImage->SelectedListGet().size(), 1u);
  EXPECT_EQ(FImage->SelectedListGet().front()->YnkPoints.front(), (TPointF{100, 100}));
  // A lasso around nothing drops the selection.
  Drag({QPointF(10, 200), QPointF(60, 200), QPointF(60, 260), QPointF(10, 201)});
  EXPECT_EQ(Last().YnkHead.YnkType, YnkSelectNone);
  EXPECT_TRUE(FImage->SelectedListGet().empty());
}

TEST_F(SurfaceSelect, HoverShowsTheToolsCursorInTheUsersColour) {
  FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  Hover(QPointF(50, 50));
  EXPECT_EQ(CursorPixel(4, 10), QColor(kBlue));
  EXPECT_EQ(FImage->cursor().hotSpot(), QPoint(0, 0));
  // Nothing changed: the cursor is not built again.
  const qint64 blue = CursorKey();
  Hover(QPointF(60, 55));
  EXPECT_EQ(CursorKey(), blue);
  // A new colour shows after CursorUpdate, at the next move.
  FImage->YnkHeadSet(YnkPen, 0xFFFF0000, 6, TStrokeDash::Solid);
  FImage->CursorUpdate();
  EXPECT_EQ(CursorKey(), blue);
  Hover(QPointF(61, 55));
  EXPECT_EQ(CursorPixel(4, 10), QColor(Qt::red));
  // The marker, a rainbow colour, the rectangle selection.
  struct Case {
    TYnkType kind;
    TAlphaColor color;
    std::string_view picture;  // empty: the tinted marker
  };
  const Case cases[] = {
      {YnkMarker, 0xFF00FF00, {}},
      {YnkPen, RainbowColor, "CRRBPEN"},
      {YnkMarker, RainbowColor, "CRRBMARKER"},
      {YnkSelectRect, kBlue, "CRARROW"},
      {YnkSelectLasso, kBlue, "CRLASSO"},
      {YnkEraser, kBlue, "CRERASER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FImage->YnkHeadSet(c.kind, c.color, 6, TStrokeDash::Solid);
    FImage->CursorUpdate();
    Hover(QPointF(70, 60));
    if (c.picture.empty()) {
      EXPECT_EQ(CursorPixel(4, 10), QColor(0, 255, 0));
    } else {
      EXPECT_EQ(CursorKey(), PictureKey(c.picture));
    }
  }
}

TEST_F(SurfaceSelect, HandlesShowTheirArrowsWhateverTheTool) {
  SelectStroke();
  const TRectF f = Frame();
  FImage->YnkHeadSet(YnkMarker, kBlue, 6, TStrokeDash::Solid);
  FImage->CursorUpdate();
  struct Case {
    QPointF at;
    std::string_view picture;
  };
  const Case cases[] = {
      {QPointF(f.Left - 3, f.Top - 3), "CRNWSE"},  {QPointF(f.Right + 3, f.Bottom + 3), "CRNWSE"},
      {QPointF(f.Right + 3, f.Top - 3), "CRNESW"}, {QPointF(f.Left - 3, f.Bottom + 3), "CRNESW"},
      {QPointF(f.Left - 3, f.Top + 10), "CREW"},   {QPointF(f.Left + 10, f.Top - 3), "CRNS"},
      {QPointF(f.Left + 10, f.Top + 10), "CRALL"}, {QPointF(f.Left - 10, f.Top + 10), "CRROTATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture));
    Hover(c.at);
    EXPECT_EQ(CursorKey(), PictureKey(c.picture));
  }
  // Off the handles: the tool's cursor again.
  Hover(QPointF(5, 5));
  EXPECT_EQ(CursorPixel(4, 10), QColor(kBlue));
  EXPECT_EQ(FImage->CursorStateGet().YnkType, YnkMarker);
}

TEST_F(SurfaceSelect, HeldKeysShowTheirToolsCursorAndTheHandFollowsTheButton) {
  FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  FKeys = {'Q'};
  Hover(QPointF(50, 50));
  EXPECT_EQ(CursorKey(), PictureKey("CRERASER"));
  FKeys = {'W'};
  Hover(QPointF(51, 50));
  EXPECT_EQ(FImage->cursor().hotSpot(), QPoint(15, 15));
  EXPECT_EQ(CursorPixel(14, 13), QColor(FSetup.PointerColor));
  EXPECT_EQ(FImage->CursorStateGet().YnkType, YnkPointer0);

  FKeys = {kSpace};
  Hover(QPointF(52, 50));
  EXPECT_EQ(CursorKey(), PictureKey("CRHAND0"));
  Press(QPointF(52, 50));
  EXPECT_EQ(CursorKey(), PictureKey("CRHAND1"));
  Move(QPointF(70, 60));
  EXPECT_EQ(CursorKey(), PictureKey("CRHAND1"));
  Release(QPointF(70, 60));
  Hover(QPointF(71, 60));
  EXPECT_EQ(CursorKey(), PictureKey("CRHAND0"));
  FKeys.clear();
  Hover(QPointF(72, 60));
  EXPECT_EQ(CursorPixel(4, 10), QColor(kBlue));
}

TEST_F(SurfaceSelect, SecondPointerShowsTheComplementaryColour) {
  FImage->YnkHeadSet(YnkPointer1, 0xFFFF0000, 6, TStrokeDash::Solid);
  Hover(QPointF(50, 50));
  EXPECT_EQ(CursorPixel(14, 13), QColor(0, 255, 255));
  FImage->YnkHeadSet(YnkPointer0, 0xFFFF0000, 6, TStrokeDash::Solid);
  FImage->CursorUpdate();
  Hover(QPointF(50, 51));
  EXPECT_EQ(CursorPixel(14, 13), QColor(255, 0, 0));
}

TEST_F(SurfaceSelect, ControlsOnTheSurfaceShowTheArrow) {
  FImage->YnkHeadSet(YnkPen, kBlue, 6, TStrokeDash::Solid);
  Hover(QPointF(50, 50));
  ASSERT_EQ(FImage->cursor().shape(), Qt::BitmapCursor);
  auto* toolbar = new QWidget(FImage);
  auto* text = new QWidget(FImage);
  text->setCursor(Qt::IBeamCursor);
  toolbar->show();
  text->show();
  ASSERT_TRUE(WaitUntil([&] { return toolbar->testAttribute(Qt::WA_SetCursor); }));
  EXPECT_EQ(toolbar->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(text->cursor().shape(), Qt::IBeamCursor);
  // The surface's own cursor is still CursorApply's.
  EXPECT_EQ(FImage->cursor().shape(), Qt::BitmapCursor);
}
