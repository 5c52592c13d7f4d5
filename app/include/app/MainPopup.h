// TMainPopup: the popup of the main window: a grey shadow over the capture monitor with a
// rounded panel of up to 18 flat buttons (60x60 in 70-pixel cells) that offers the pen
// colours, widths, dash styles, kinds, the stocked pens or the menu commands. The panel lies
// beside the toolbar that opened it.
//
// The popup reads the settings it is given (pen colours, widths, kinds, stocked pens and the
// pen values of the choice rules) as their owner holds them now; they must outlive it.
//
// Use: one of the Fill operations with the current pen, then PopupShow with the capture
// monitor's rectangle. A click on a cell closes the popup and emits one signal:
// PenChosen with the pen of the last fill after the choice rules of app/PenRules.h,
// StockChosen with a stocked-pen index in 0..9, or MenuChosen with a command. A click on the
// shadow, or Escape, closes it and emits nothing. The popup never changes the pen itself.
//
// The cells keep their stamps between fillings, so a refill only redraws cells whose value
// changed. The window is a frameless top-level tool window that bypasses the window manager
// (like the overlay) and steps out of monitor captures. GUI thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "controls/FlatBtn.h"
#include "controls/FlatBtnCommon.h"
#include "model/YnkTypes.h"
#include "settings/Settings.h"

// The kinds the kind popup offers are KindPopupTable (model/KindTable.h): row 0 the pen side,
// row 1 the marker side; column k is shown when ShowKinds[k] is on.

// The menu's commands in cell order (two rows of nine).
inline constexpr std::array<TTagCommand, 18> MenuPopupCommands{
    fcUNDO, fcREDO, fcSel0, fcSel1, fcErAll,  fcZoom0,  fcZoom1, fcMove,  fcCenter,
    fcOpen, fcSave, fcPICT, fcWBrd, fcPoint0, fcPoint1, fcAbout, fcSetup, fcClose};
// The menu cell of the picture command, enabled only once a picture was opened.
inline constexpr int MenuPictCell = 11;

// The panel's inner grid is the panel less this margin on every side.
inline constexpr int PopupPanelMargin = 20;
inline constexpr int PopupCellSize = 70;
inline constexpr int PopupCellCount = 18;
// Size of the popup window where no monitor was given (the panel is centred in it).
inline constexpr QSize PopupDesignSize{921, 400};

// What the popup shows now.
enum class TPopupFilling { None, Colors, Widths, Dashes, Kinds, Stock, Menu };

class TMainPopup : public QWidget {
  Q_OBJECT

 public:
  explicit TMainPopup(const TSetup& ASetup, QWidget* AParent = nullptr);

  // Fill the cells from the settings and the current pen (each also remembers ACur as the
  // pen the choice rules start from). Called just before PopupShow.
  void ColorPopupFill(const TStockPen& ACur);
  void WidthPopupFill(const TStockPen& ACur);
  void DashPopupFill(const TStockPen& ACur);
  void KindPopupFill(const TStockPen& ACur);
  void StockPopupFill(const TStockPen& ACur);
  // APictAvailable: a picture has been chosen once, so the picture command can act.
  void MenuPopupFill(const TStockPen& ACur, bool APictAvailable);

  // Covers AMonitorRect (global coordinates) with the shadow, places the panel on it beside
  // AToolbar (global coordinates; app/PopupPlace.h), centred when AToolbar is empty, and
  // shows the popup above the overlay. It takes the keyboard while it is up (given by the
  // window that watches the program's windows, app/KeyboardFollow.h): Escape closes it, other
  // keys do nothing. An empty monitor rectangle gives the design size at the current position.
  void PopupShow(const QRect& AMonitorRect, const QRect& AToolbar = QRect());
  // Closes the popup (no signal).
  void PopupClose();
  // Where nothing can be translucent (no compositor) the window is cut to the panel, so the
  // desktop shows around it instead of an opaque shadow; a window that holds the pointer
  // for it still makes a click beside the panel cancel. Takes effect at once.
  void SeeThroughSet(bool AOn);
  bool SeeThrough() const { return FSeeThrough; }

  TPopupFilling Filling() const { return FFilling; }
  // The panel's geometry, in popup coordinates.
  QRect PanelRect() const;
  // Columns and rows of the filled cells as the grid lays them out.
  int GridColumns() const;
  int GridRows() const;
  // Cell i (0 .. 17), for inspection and tests.
  TFlatBtn* Cell(int AIndex) const { return FCells.at(static_cast<size_t>(AIndex)); }
  // Number of filled (visible) cells.
  int FilledCount() const { return FFilled; }

 Q_SIGNALS:
  void PenChosen(TStockPen ANewPen);
  void StockChosen(int AIndex);
  void MenuChosen(TTagCommand ACmd);

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  // Prepares cells 0 .. ACount - 1 (visible, enabled), hides the rest, sizes the panel.
  void CellsBegin(TPopupFilling AFilling, const TStockPen& ACur, int ACount, QSize APanelSize);
  void PanelPlace();
  void GridArrange();
  void RectShadowClick();
  // Gives the window the shape SeeThrough asks for.
  void ShapeApply();

  void ColorChosenClick(TFlatBtn* ASender);
  void WidthChosenClick(TFlatBtn* ASender);
  void DashChosenClick(TFlatBtn* ASender);
  void KindChosenClick(TFlatBtn* ASender);
  void StockChosenClick(TFlatBtn* ASender);
  void MenuChosenClick(TFlatBtn* ASender);

  QWidget* RectShadow = nullptr;
  QWidget* RectPopup = nullptr;
  QWidget* GridLayoutPopup = nullptr;
  const TSetup* FSetup;
  std::array<TFlatBtn*, PopupCellCount> FCells{};
  // The stocked pen each cell showed when last built as a stocked-pen cell.
  std::array<std::optional<TStockPen>, PopupCellCount> FStockShown{};
  TPopupFilling FFilling = TPopupFilling::None;
  TStockPen FCurPen;
  int FFilled = 0;
  QSize FPanelSize{670, 180};
  QRect FToolbar;  // global; empty: the panel is centred
  bool FSeeThrough = false;
  bool FShaped = false;
};
