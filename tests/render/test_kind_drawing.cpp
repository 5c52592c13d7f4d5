// The drawing operations behind the kind table's rows: what the preview of a stroke in
// progress draws for each kind.
#include <gtest/gtest.h>

#include <QPainter>

#include "ModelTestUtil.h"
#include "model/KindTraits.h"
#include "model/Shapes.h"
#include "render/KindDrawing.h"
#include "render/Render.h"

namespace {

// The preview of a stroke in progress shows its path as the recorded stroke will, without the
// arrow heads and the badge, which appear with the commit.
TEST(KindDrawing, PreviewDrawsThePathOfTheRecordedStroke) {
  const TPolygon points{{10, 30}, {30, 50}, {50, 20}, {70, 40}, {90, 30}, {100, 60}, {110, 20}};
  auto draw = [&](TYnkHead head, auto operation) {
    QImage img = ynktest::Blank(130, 80);
    QPainter canvas(&img);
    canvas.setRenderHint(QPainter::Antialiasing);
    operation(canvas, head);
    canvas.end();
    return img;
  };
  struct Case {
    TYnkType kind;
    TYnkDrawFn expected;
  };
  const Case cases[] = {
      {YnkPen, DrawStroke},
      {YnkSArPen, DrawStroke},
      {YnkBArPen, DrawStroke},
      {YnkRbPen, DrawRainbowStroke},
      {YnkOrderPen, DrawOrderBrush},
      {YnkBrushPen, DrawBrushStroke},
      {YnkMarker, DrawStroke},
      {YnkSArMarker, DrawStroke},
      {YnkBArMarker, DrawStroke},
      {YnkRbMarker, DrawRainbowStroke},
      {YnkOrderMarker, DrawOrderBrush},
      {YnkBrushMarker, DrawBrushStroke},
      {YnkEraser, DrawEraserTrail},
      {YnkLinePen, DrawLineShape},
      {YnkLSArPen, DrawLineShape},
      {YnkLBArMarker, DrawLineShape},
      {YnkRectPen, DrawRectShape},
      {YnkOvalMarker, DrawOvalShape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TYnkHead head = ynktest::Head(c.kind, 0xFF2040C0, 6);
    head.YnkOrder = 3;
    const TYnkKindDrawing t = KindDrawing(c.kind);
    ASSERT_NE(t.Preview, nullptr);
    const QImage preview =
        draw(head, [&](QPainter& p, const TYnkHead& h) { t.Preview(p, h, points, 1.0f); });
    const QImage expected =
        draw(head, [&](QPainter& p, const TYnkHead& h) { c.expected(p, h, points); });
    EXPECT_EQ(preview, expected);
    EXPECT_FALSE(preview == ynktest::Blank(130, 80));
  }
  // The order stroke's preview is its brush stroke in the number's colour, with no badge.
  TYnkHead order = ynktest::Head(YnkOrderPen, 0xFF2040C0, 6);
  order.YnkOrder = 3;
  const QImage withBadge =
      draw(order, [&](QPainter& p, const TYnkHead& h) { DrawOrderStroke(p, h, points); });
  const QImage preview = draw(order, [&](QPainter& p, const TYnkHead& h) {
    KindDrawing(YnkOrderPen).Preview(p, h, points, 1.0f);
  });
  EXPECT_NE(preview, withBadge);
  EXPECT_TRUE(ynktest::PixelNear(preview, 20, 40, CycleColors[3], 4));
  // The shapes in progress stand for the circle and the arc.
  EXPECT_EQ(KindTraits(YnkArc0Pen).PreviewShape(points), CirclePoints(points));
  EXPECT_EQ(KindTraits(YnkArc1Marker).PreviewShape(points), ArcPoints(points));
  EXPECT_EQ(KindTraits(YnkPen).PreviewShape, nullptr);
}

}  // namespace
