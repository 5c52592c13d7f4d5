// TMainToolbar: the row of 30x30 toolbar buttons in one corner of the drawing surface.
//
// Thirteen TYnk3WebBtn: ImgMode (switches cursor mode and desktop pen mode), ImgSwitch
// (expands and collapses the row), and ImgItem00 .. ImgItem10 with the commands of
// ToolbarItemCommands (colour, width, dash and kind previews of the current pen, stocked
// pens, eraser, erase all, whiteboard, undo, redo, menu). Collapsed, the row holds the menu,
// the switch and the mode button; expanded, all thirteen. The menu button sits at the
// window's edge, the switch next to it, the mode button at the inner end.
//
// The toolbar is a child of the drawing surface; ToolbarArrange places it from the layout
// size and the settings it is given (read as their owner holds them now; they must outlive
// the toolbar): ToolbarPosition (0 left top, 1 right top, 2 left bottom, 3 right
// bottom), ToolbarMargin and ToolbarMarginH. The margin is held to 0 .. the layout height
// less the row's, so the row never leaves the surface. A ToolbarPosition outside 0..3 (which
// CheckSetup never lets through) leaves the toolbar empty (no button shown). After the
// first arrangement the toolbar follows resizes of its parent by itself.
//
// Clicks are reported by signals; the toolbar never changes the pen or the mode itself.
// A missing toolbar picture raises EYnkError out of ToolbarSetup, ToolbarArrange and
// ModeButtonUpdate. GUI thread only.
#pragma once

#include <QSize>
#include <QWidget>
#include <array>
#include <vector>

#include "app/ModeController.h"
#include "controls/FlatBtnCommon.h"
#include "controls/FlatBtnMng.h"
#include "controls/WebBtn.h"
#include "settings/Settings.h"

inline constexpr int ToolbarItemCount = 11;
// Commands of ImgItem00 .. ImgItem10.
inline constexpr std::array<TTagCommand, ToolbarItemCount> ToolbarItemCommands{
    fcColor, fcWidth, fcDash, fcKind, fcStock, fcErase, fcErAll, fcWBrd, fcUNDO, fcREDO, fcMenu};
inline constexpr int ToolbarCellSize = 30;
inline constexpr int ToolbarWidthExpanded = 390;
inline constexpr int ToolbarWidthCollapsed = 90;

class TMainToolbar : public QWidget {
  Q_OBJECT

 public:
  TMainToolbar(QWidget* AParent, const TSetup& ASetup);

  // Fills the buttons: empties ARegistry, then the mode and switch pictures and the item
  // commands with ACur's previews (registering every item button in ARegistry, so that
  // its UpdateColor .. UpdateKind refresh the previews). Once, at the window's creation.
  void ToolbarSetup(const TStockPen& ACur, TFlatBtnMng& ARegistry);
  // Places the toolbar in ALayoutSize (the surface's size) by the toolbar settings and
  // orders and shows its buttons; the second form first sets isMenuMax.
  void ToolbarArrange(QSize ALayoutSize);
  void ToolbarArrange(QSize ALayoutSize, bool AMenuMax);
  // The switch's click: isMenuMax flips and the toolbar re-arranges in the last layout size.
  void MenuSwitch();
  // The mode button shows what a click switches to: "MTPEN30" in cursor mode (0), else
  // "MTCURSOR30".
  void ModeButtonUpdate(TWindowMode AYnkMode);

  bool isMenuMax() const { return FMenuMax; }

  // The buttons, for the owner and for tests.
  TYnk3WebBtn* ImgMode() const { return FImgMode; }
  TYnk3WebBtn* ImgSwitch() const { return FImgSwitch; }
  TYnk3WebBtn* ImgItem(int AIndex) const { return FImgItems.at(static_cast<size_t>(AIndex)); }
  // The buttons shown, from left to right.
  const std::vector<TYnk3WebBtn*>& ShownButtons() const { return FShown; }

 Q_SIGNALS:
  void ModeClicked();
  // After the switch flipped isMenuMax and the toolbar re-arranged.
  void SwitchClicked();
  void CommandClicked(TTagCommand ACmd);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  const TSetup* FSetup;
  TYnk3WebBtn* FImgMode = nullptr;
  TYnk3WebBtn* FImgSwitch = nullptr;
  std::array<TYnk3WebBtn*, ToolbarItemCount> FImgItems{};
  std::vector<TYnk3WebBtn*> FShown;
  bool FMenuMax = false;
  bool FArranged = false;
  QSize FLayoutSize;
};
