// The popup's panel beside the toolbar: for every toolbar corner, margin and width, every
// panel size and a range of monitors, the panel lies on the capture monitor, clear of the
// toolbar and next to it.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "app/MainPopup.h"
#include "app/MainToolbar.h"
#include "app/PopupPlace.h"

namespace {

// Panel sizes of the six fillings (kinds with two and with nine columns).
const QSize PanelSizes[] = {{670, 110}, {600, 110}, {390, 110}, {180, 180}, {670, 180}, {740, 110}};

// The toolbar's place on AMonitor as the real toolbar arranges itself (global coordinates).
QRect ToolbarOn(const QRect& AMonitor, int APosition, bool AMargin, bool AExpanded) {
  TSetup setup;
  setup.ToolbarPosition = APosition;
  setup.ToolbarMargin = AMargin;
  setup.ToolbarMarginH = 21;
  QWidget surface;
  surface.resize(AMonitor.size());
  TMainToolbar bar(&surface, setup);
  bar.ToolbarArrange(surface.size(), AExpanded);
  return bar.geometry().translated(AMonitor.topLeft());
}

// Distance between two rectangles that do not overlap (0 when they touch).
int Gap(const QRect& A, const QRect& B) {
  const int dx =
      std::max({0, B.left() - (A.left() + A.width()), A.left() - (B.left() + B.width())});
  const int dy = std::max({0, B.top() - (A.top() + A.height()), A.top() - (B.top() + B.height())});
  return std::max(dx, dy);
}

}  // namespace

TEST(PopupPlaceTest, PanelLiesBesideTheToolbarAndInsideTheMonitor) {
  const QRect monitors[] = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080),
                            QRect(-1280, 200, 1280, 1024), QRect(0, 0, 1024, 768),
                            QRect(0, 0, 800, 600)};
  int beside = 0;
  for (const QRect& m : monitors)
    for (int position = 0; position < 4; ++position)
      for (const bool margin : {false, true})
        for (const bool expanded : {false, true})
          for (const QSize panel : PanelSizes) {
            const QRect bar = ToolbarOn(m, position, margin, expanded);
            const QRect p = PopupPanelPlace(m, bar, panel);
            const std::string where =
                QStringLiteral("monitor %1,%2 %3x%4, corner %5, margin %6, %7, panel %8x%9")
                    .arg(m.x())
                    .arg(m.y())
                    .arg(m.width())
                    .arg(m.height())
                    .arg(position)
                    .arg(margin)
                    .arg(expanded ? "expanded" : "collapsed")
                    .arg(panel.width())
                    .arg(panel.height())
                    .toStdString();
            SCOPED_TRACE(where);
            ASSERT_EQ(p.size(), panel);
            EXPECT_TRUE(m.contains(p)) << "off the monitor";
            EXPECT_FALSE(p.intersects(bar)) << "over the toolbar";
            EXPECT_EQ(Gap(p, bar), PopupToolbarGap);
            const bool right = position == 1 || position == 3;
            const bool bottom = position >= 2;
            if (p.top() < bar.top() + bar.height() && bar.top() < p.top() + p.height()) {
              ++beside;
              // Beside: on the inner side, its top or bottom on the toolbar's.
              EXPECT_EQ(right, p.left() < bar.left());
              if (bottom)
                EXPECT_EQ(p.bottom(), bar.bottom());
              else
                EXPECT_EQ(p.top(), bar.top());
            } else {
              // Too narrow a monitor: below or above, from the toolbar's outer end.
              EXPECT_EQ(bottom, p.top() < bar.top());
              if (right)
                EXPECT_EQ(p.right(), bar.right());
              else
                EXPECT_EQ(p.left(), bar.left());
            }
          }
  // The usual monitors put every panel beside the toolbar.
  EXPECT_GE(beside, 3 * 4 * 2 * 2 * 6);
}

TEST(PopupPlaceTest, WithoutAToolbarOnTheMonitorThePanelIsCentred) {
  const QRect m(1920, 0, 1920, 1080);
  const QRect centred(1920 + (1920 - 670) / 2, (1080 - 180) / 2, 670, 180);
  EXPECT_EQ(PopupPanelPlace(m, QRect(), QSize(670, 180)), centred);
  EXPECT_EQ(PopupPanelPlace(m, QRect(0, 0, 90, 30), QSize(670, 180)), centred);
  // A panel larger than the monitor starts at its corner.
  EXPECT_EQ(PopupPanelPlace(QRect(0, 0, 600, 100), QRect(), QSize(740, 110)).topLeft(),
            QPoint(0, 0));
}

TEST(PopupPlaceTest, PopupCoversTheMonitorWithThePanelBesideTheToolbar) {
  TSetup setup;
  TMainPopup popup(setup);
  const QRect monitor(1920, 0, 1920, 1080);
  const QRect bar(1920 + 1920 - 90, 0, 90, 30);
  popup.StockPopupFill(TStockPen{});
  popup.PopupShow(monitor, bar);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  EXPECT_EQ(popup.geometry(), monitor);
  const QRect expected = PopupPanelPlace(monitor, bar, QSize(740, 110));
  EXPECT_EQ(popup.PanelRect(), expected.translated(-monitor.topLeft()));
  EXPECT_EQ(popup.PanelRect(), QRect(1920 - 90 - PopupToolbarGap - 740, 0, 740, 110));
  // A refill with another size keeps the panel at the toolbar.
  popup.DashPopupFill(TStockPen{});
  EXPECT_EQ(popup.PanelRect(), QRect(1920 - 90 - PopupToolbarGap - 390, 0, 390, 110));
  // The shadow around it still cancels.
  QWidget* shadow = popup.findChild<QWidget*>(QStringLiteral("RectShadow"));
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->geometry(), QRect(QPoint(0, 0), monitor.size()));
  QTest::mouseClick(shadow, Qt::LeftButton, {}, QPoint(960, 540));
  EXPECT_FALSE(popup.isVisible());
}
