/*
 * Lays out a row of equal square buttons at one corner of the parent surface and turns their
 * clicks into signals. Setup binds pictures and commands, then arranging decides which buttons
 * show, in what order and where, from the stored settings and the expanded flag. The switch button
 * flips that flag and arranges again; a resize of the parent does the same with the new size.
 * Until a first arrangement has recorded a size, the buttons stay hidden.
 */
#include "app/MainToolbar.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

#include "app/KeyTable.h"
#include "controls/FlatBtnBuilders.h"
#include "controls/FlatBtnMng.h"

namespace {

const QString PictMode0 = QStringLiteral("MTPEN30");
const QString PictMode1 = QStringLiteral("MTCURSOR30");
const QString PictPref = QStringLiteral("MTPREF30");
const QString PictNext = QStringLiteral("MTNEXT30");

// Positions 0 and 2 lie at the left edge, 1 and 3 at the right; 0 and 1 are top corners, 2 and 3
// bottom ones.
bool IsRightSide(int APosition) {
  return APosition == 1 || APosition == 3;
}

}  // namespace

// Keeps a pointer to ASetup and reads it again at each arrangement, so the object must outlive the
// toolbar.
TMainToolbar::TMainToolbar(QWidget* AParent, const TSetup& ASetup)
    : QWidget(AParent), FSetup(&ASetup) {
  setObjectName(QStringLiteral("GridLayoutMenu"));
  // Only the buttons paint; the drawing shows between and around them.
  setAttribute(Qt::WA_NoSystemBackground);
  FImgMode = new TYnk3WebBtn(this);
  FImgMode->setObjectName(QStringLiteral("ImgMode"));
  FImgSwitch = new TYnk3WebBtn(this);
  FImgSwitch->setObjectName(QStringLiteral("ImgSwitch"));
  for (int i = 0; i < ToolbarItemCount; ++i) {
    auto* b = new TYnk3WebBtn(this);
    b->setObjectName(QStringLiteral("ImgItem%1").arg(i, 2, 10, QLatin1Char('0')));
    FImgItems[static_cast<size_t>(i)] = b;
  }
  // Qt shows children along with their parent unless they were hidden explicitly, hence the hide
  // here.
  for (QWidget* b : findChildren<TYnk3WebBtn*>(Qt::FindDirectChildrenOnly)) b->hide();
  setGeometry(0, 0, ToolbarWidthCollapsed, ToolbarCellSize);
  if (AParent != nullptr) AParent->installEventFilter(this);
}

void TMainToolbar::ToolbarSetup(const TStockPen& ACur, TFlatBtnMng& ARegistry) {
  ARegistry.Init();
  FImgMode->ParamSet([this](TYnk3WebBtn*) { Q_EMIT ModeClicked(); }, PictMode0);
  FImgSwitch->ParamSet(
      [this](TYnk3WebBtn*) {
        // Rearranges before emitting, so directly connected slots find the row in its new state.
        MenuSwitch();
        Q_EMIT SwitchClicked();
      },
      IsRightSide(FSetup->ToolbarPosition) ? PictPref : PictNext);
  for (int i = 0; i < ToolbarItemCount; ++i) {
    // Captured by value in the click handler, which runs long after this loop variable is gone.
    const TTagCommand cmd = ToolbarItemCommands[static_cast<size_t>(i)];
    // The command is fixed per button; the registry re-stamps the preview buttons anyway.
    SetCommandWebButton(
        FImgItems[static_cast<size_t>(i)], cmd, ACur,
        [this, cmd](TYnk3WebBtn*) { Q_EMIT CommandClicked(cmd); }, ARegistry);
    FImgItems[static_cast<size_t>(i)]->setToolTip(CommandTooltip(cmd));
  }
  // ParamSet shows every button; until the first arrangement none of them belongs anywhere.
  if (FArranged) {
    ToolbarArrange(FLayoutSize);
  } else {
    for (TYnk3WebBtn* b : findChildren<TYnk3WebBtn*>(Qt::FindDirectChildrenOnly)) b->hide();
  }
}

void TMainToolbar::ToolbarArrange(QSize ALayoutSize, bool AMenuMax) {
  // Stored first, because the other overload takes the width, the buttons and the switch picture
  // from it.
  FMenuMax = AMenuMax;
  ToolbarArrange(ALayoutSize);
}

void TMainToolbar::ToolbarArrange(QSize ALayoutSize) {
  FLayoutSize = ALayoutSize;
  FArranged = true;
  FImgSwitch->UpdateStart();

  const int position = FSetup->ToolbarPosition;
  // The margin keeps the row inside the surface (the monitor), whatever was stored; NaN and
  // values beyond int never reach the rounding.
  const int room = std::max(0, ALayoutSize.height() - ToolbarCellSize);
  const float marginH = FSetup->ToolbarMarginH;
  // With a surface 600 high and a cell of 40, room is 560, so a stored margin of 900 becomes 560.
  // A disabled or non-finite margin counts as 0.
  const int m = FSetup->ToolbarMargin && std::isfinite(marginH)
                    ? qRound(std::clamp(marginH, 0.0f, static_cast<float>(room)))
                    : 0;
  int y = this->y();
  if (position == 0 || position == 1) y = m;
  if (position == 2 || position == 3) y = ALayoutSize.height() - ToolbarCellSize - m;
  int width = FMenuMax ? ToolbarWidthExpanded : ToolbarWidthCollapsed;
  int x = this->x();

  FShown.clear();
  TYnk3WebBtn* menu = FImgItems.back();
  // ImgItem00 .. ImgItem09, which only the expanded row shows.
  const auto pushItems = [this] {
    // The last item is the menu button, which each side places itself, so the range stops one
    // short of it.
    if (FMenuMax) FShown.insert(FShown.end(), FImgItems.begin(), FImgItems.end() - 1);
  };
  if (position == 0 || position == 2) {
    x = 0;
    FShown.push_back(menu);
    FShown.push_back(FImgSwitch);
    pushItems();
    FShown.push_back(FImgMode);
    FImgSwitch->SetResname(FMenuMax ? PictPref : PictNext);
  } else if (position == 1 || position == 3) {
    // Measured from the right edge, so that edge stays put and the row grows leftwards when it
    // expands.
    x = ALayoutSize.width() - width;
    FShown.push_back(FImgMode);
    pushItems();
    FShown.push_back(FImgSwitch);
    FShown.push_back(menu);
    FImgSwitch->SetResname(FMenuMax ? PictNext : PictPref);
  } else {
    // An unknown corner: no button, and no area that would catch the pointer.
    width = 0;
  }

  setGeometry(x, y, width, ToolbarCellSize);
  for (TYnk3WebBtn* b : findChildren<TYnk3WebBtn*>(Qt::FindDirectChildrenOnly)) {
    const auto it = std::find(FShown.begin(), FShown.end(), b);
    if (it == FShown.end()) {
      b->hide();
      continue;
    }
    // The index in FShown is the column: the third button lands at twice ToolbarCellSize.
    b->move(static_cast<int>(it - FShown.begin()) * ToolbarCellSize, 0);
    b->show();
  }
  FImgSwitch->UpdateEnd();
  // The tooltip depends on the expanded state alone, while the arrow picture is also mirrored by
  // side.
  FImgSwitch->setToolTip(CommandName(FMenuMax ? fcPref : fcNext));
}

void TMainToolbar::MenuSwitch() {
  FMenuMax = !FMenuMax;
  const QWidget* p = parentWidget();
  // Before the first arrangement FLayoutSize holds no surface size yet, so the parent's current
  // size is used if there is a parent.
  ToolbarArrange(FArranged || p == nullptr ? FLayoutSize : p->size());
}

// The button offers the mode to go to, not the current one: ModeCursor gets the pen picture, any
// other mode the cursor picture.
void TMainToolbar::ModeButtonUpdate(TWindowMode AYnkMode) {
  FImgMode->UpdateStart();
  FImgMode->SetResname(AYnkMode == ModeCursor ? PictMode0 : PictMode1);
  FImgMode->UpdateEnd();
  const int key = FSetup->ModeKey;
  FImgMode->setToolTip(KeyTooltip(
      AYnkMode == ModeCursor ? QStringLiteral("Desktop pen mode") : QStringLiteral("Cursor mode"),
      key > 0 && key < ModeKeyCount ? QString::fromLatin1(ModeKeyCaptions[static_cast<size_t>(key)])
                                    : QString()));
}

bool TMainToolbar::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A right or bottom corner moves with the surface's size (another capture monitor).
  if (FArranged && AWatched == parentWidget() && AEvent->type() == QEvent::Resize) {
    const QSize s = parentWidget()->size();
    // The size is compared first so that an unchanged one causes no new layout. The event itself
    // still goes on to the parent.
    if (s != FLayoutSize) ToolbarArrange(s);
  }
  return QWidget::eventFilter(AWatched, AEvent);
}
