// The shown dialog and its screen: on a screen with room it has its whole size; on one with
// less free room (a high scale on a small monitor; Qt's offscreen screen is 800x600) it keeps
// inside the free area with its bottom bar in view, and every control can be scrolled to.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "SetupTestUtil.h"
#include "support/Wait.h"

namespace {

// The rectangle of AWidget in AAncestor's coordinates.
QRect RectIn(const QWidget* AWidget, const QWidget* AAncestor) {
  return {AWidget->mapTo(AAncestor, QPoint(0, 0)), AWidget->size()};
}

}  // namespace

TEST_F(SetupTest, ShownItKeepsInsideTheScreenAndScrollsToEveryControl) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  const QSize whole = dlg->size();
  ASSERT_GE(whole.width(), 1000);
  ASSERT_GE(whole.height(), 600);
  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  const QRect free = dlg->screen()->availableGeometry();
  // A window manager frames the window a moment after it shows.
  EXPECT_TRUE(ynktest::WaitUntil([&] { return free.contains(dlg->frameGeometry()); }))
      << "frame " << dlg->frameGeometry().width() << "x" << dlg->frameGeometry().height()
      << " on a free area of " << free.width() << "x" << free.height();
  const QSize frame = dlg->frameGeometry().size() - dlg->size();
  const bool room = free.width() >= whole.width() + frame.width() &&
                    free.height() >= whole.height() + frame.height();
  QScrollArea* scroll = dlg->ScrollPages;
  if (room) {
    EXPECT_EQ(dlg->size(), whole);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  } else {
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible() ||
                scroll->verticalScrollBar()->isVisible());
  }

  // The buttons are whole in view on every page, and every control of the page can be
  // scrolled into the view.
  QWidget* view = scroll->viewport();
  for (int page = 0; page < TFrmSetup::PageCount; ++page) {
    SCOPED_TRACE(page);
    dlg->TabSelect(page);
    for (QPushButton* b :
         {dlg->ButtonDefault, dlg->ButtonRestore, dlg->ButtonOK, dlg->ButtonCancel})
      EXPECT_TRUE(dlg->rect().contains(RectIn(b, dlg.get()))) << b->text().toStdString();
    for (QWidget* w : dlg->TabControl1->currentWidget()->findChildren<QWidget*>()) {
      if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
          !w->isVisibleTo(dlg.get()) || w->width() > view->width() || w->height() > view->height())
        continue;
      scroll->ensureWidgetVisible(w, 0, 0);
      EXPECT_TRUE(view->rect().contains(RectIn(w, view))) << w->objectName().toStdString();
    }
  }
  dlg->hide();
}

// The dialog is made once and shown again at every Setup: a later showing, which the window
// manager frames only after it maps and where the last one was (so no move follows), keeps
// inside the free area as well, and starts at the top wherever the last one was left.
TEST_F(SetupTest, ShownAgainItStillKeepsInsideTheScreenFromTheTop) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  QScrollArea* scroll = dlg->ScrollPages;
  QMargins firstFrame;
  for (int showing = 1; showing <= 3; ++showing) {
    SCOPED_TRACE(showing);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    QWindow* window = dlg->windowHandle();
    // Judged once framed as the first showing was: unframed, the whole free area fits.
    if (!firstFrame.isNull()) {
      EXPECT_TRUE(ynktest::WaitUntil([&] { return window->frameMargins() == firstFrame; }));
    }
    const QRect free = dlg->screen()->availableGeometry();
    // The window's own frame: the widget's is brought up to date only by moves and resizes.
    EXPECT_TRUE(ynktest::WaitUntil([&] { return free.contains(window->frameGeometry()); }))
        << "frame " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
        << "+" << window->frameGeometry().x() << "+" << window->frameGeometry().y()
        << " on a free area of " << free.width() << "x" << free.height();
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), scroll->horizontalScrollBar()->minimum());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->minimum());
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    if (showing == 1) firstFrame = window->frameMargins();
    dlg->hide();
    ASSERT_TRUE(ynktest::WaitUntil([&] { return !window->isExposed(); }));
  }
}
