// The fixed layout of the setup dialog: nothing cut off or outside its parent, whatever face
// the font falls back to. With YNK_SETUP_SCREENSHOTS set to a folder, every page is also saved
// there as a picture for a look by eye.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QSpinBox>

#include "SetupTestUtil.h"

namespace {

// The widgets of APage (and those outside the pages) that the user can see.
QList<QWidget*> VisibleWidgets(TFrmSetup& ADlg) {
  QList<QWidget*> out;
  for (QWidget* w : ADlg.findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(&ADlg)) continue;
    out << w;
  }
  return out;
}

// Every named widget of the page shown lies inside its parent and has room for its text.
void ExpectNothingCutOff(TFrmSetup& ADlg) {
  for (QWidget* w : VisibleWidgets(ADlg)) {
    const QString name = w->objectName();
    QWidget* parent = w->parentWidget();
    // Children of composite Qt widgets (spin box editors, ...) lay themselves out.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    EXPECT_TRUE(parent->rect().contains(w->geometry()))
        << name.toStdString() << " leaves its parent " << parent->objectName().toStdString();
    QSize need;
    if (auto* lb = qobject_cast<QLabel*>(w)) {
      need = lb->fontMetrics().size(Qt::TextSingleLine, lb->text());
      need.rwidth() += lb->indent() > 0 ? lb->indent() : 0;
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
      need = b->fontMetrics().size(Qt::TextSingleLine, b->text()) + QSize(8, 0);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
      int widest = 0;
      for (int i = 0; i < cb->count(); ++i)
        widest = std::max(widest, cb->fontMetrics().horizontalAdvance(cb->itemText(i)));
      need = QSize(widest + 24, cb->fontMetrics().height());
    } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
      need = sb->minimumSizeHint();
    } else {
      continue;
    }
    EXPECT_LE(need.width(), w->width()) << name.toStdString() << " is cut off";
    EXPECT_LE(need.height(), w->height()) << name.toStdString() << " is cut off";
  }
}

}  // namespace

TEST_F(SetupTest, EveryPageFitsWithoutCuttingAnythingOff) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  const QString shots = qEnvironmentVariable("YNK_SETUP_SCREENSHOTS");
  if (!shots.isEmpty()) QDir().mkpath(shots);

  for (int page = 0; page < TFrmSetup::PageCount; ++page) {
    dlg->TabSelect(page);
    const QImage shot = dlg->grab().toImage();
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1000, 600));
    if (!shots.isEmpty()) shot.save(shots + QStringLiteral("/setup-page%1.png").arg(page));
    ExpectNothingCutOff(*dlg);
  }
}

// A caption longer than the design has room for (a translation, a wider face) widens the
// dialog just enough, and every page still shows all of everything.
TEST_F(SetupTest, GrowsOnlyWhereItsContentNeedsMore) {
  auto dlg = NewDialog();
  dlg->LoadControls(Values);
  auto* caption = dlg->findChild<QLabel*>(QStringLiteral("LbDetail3"));
  ASSERT_NE(caption, nullptr);
  caption->setText(QStringLiteral("The monitor whose picture the capture commands take"));
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(dlg.get(), &change);
  EXPECT_GT(dlg->width(), 1000);
  EXPECT_EQ(dlg->height(), 600);
  for (int page = 0; page < TFrmSetup::PageCount; ++page) {
    SCOPED_TRACE(page);
    dlg->TabSelect(page);
    dlg->grab();
    ExpectNothingCutOff(*dlg);
  }
  // The left column keeps its width: only the page that needed room took it.
  EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("RectBackground"))->width(), 193);
}
