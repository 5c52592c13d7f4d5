// The setup dialog: edits a set of settings (TSetup, settings/Settings.h) on six pages with
// live previews and, when the user saves, gives the edited values back, validated and saved.
//
// Contract:
// - Create it once and reuse it; every Execute reloads every control from the settings it is
//   given, so the edits of a cancelled run are forgotten. The page last shown stays shown.
// - Execute = LoadControls, the modal run, and (only on "Save Setup") ApplyControls. Tests and
//   callers that cannot block may drive the three steps themselves.
// - ApplyControls writes the controls into the caller's settings, runs CheckSetup, sets
//   MonitorChanged and ToolbarChanged, and only then runs SaveSetup. When the system refuses
//   the write, SaveSetup's EYnkError (naming the file) propagates to the caller; the caller's
//   settings already hold the new values and both flags are already valid, so the caller can
//   show the error and still re-place the window or the toolbar.
// - Nothing reaches the caller's settings before ApplyControls; "Default" and "Restore" change
//   the controls of the page shown only.
// - Pictures: the kind icons come from LoadBitmapResource; a missing one raises EYnkError from
//   the constructor.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

#include "settings/SettingRows.h"
#include "settings/Settings.h"
#include "setup/FrmSetupWidgets.h"

class TFrmSetup : public QDialog {
  Q_OBJECT
 public:
  static constexpr int PageCount = 6;
  static constexpr int ColorCount = 8;     // pen colours and widths on pages 0 and 1
  static constexpr int StockWidthMin = 1;  // the range CheckSetup keeps for stocked pens
  static constexpr int StockWidthMax = 60;

  explicit TFrmSetup(QWidget* AParent = nullptr);

  // Runs the dialog modally on ASetup. True when the user saved (ASetup holds the new values);
  // false when cancelled (ASetup untouched). Raises EYnkError when the settings file cannot be
  // written (see above).
  bool Execute(TSetup& ASetup);
  // Step 1: clears both flags, takes SetupBackup from ASetup, loads every control from it.
  void LoadControls(const TSetup& ASetup);
  // Step 3: writes the controls into ASetup (what the dialog does not show stays), CheckSetup,
  // sets the flags, SaveSetup.
  void ApplyControls(TSetup& ASetup);

  // Fits the dialog to its screen before it shows (ScreenFit).
  void setVisible(bool AVisible) override;

  // Whether the last ApplyControls changed CaptureMonitor, or ToolbarPosition/ToolbarMargin.
  bool MonitorChanged() const { return FMonitorChanged; }
  bool ToolbarChanged() const { return FToolbarChanged; }
  const TSetup& SetupBackup() const { return FSetupBackup; }

  // Shows page AIndex (0..5; others are ignored) and fills its selector only.
  void TabSelect(int AIndex);
  int TabIndex() const;

  // The width page's disc preview for AIndex; sets CTBar[AIndex] unless that control started
  // the change.
  void WidthPreview(int AIndex, float AWidth);
  // Loads stocked pen AIndex's controls (unless its own controls started the change), enables
  // them for the kind, and draws the sample line (or the pointer ring) into SPImage[AIndex].
  void StockPreview(int AIndex, const TStockPen& APen);
  // Paints the whiteboard colours and ruling of page 4 into WBImage.
  void WhiteboardPreview();
  // The stocked pen AIndex as its controls hold it.
  TStockPen StockPenFromControls(int AIndex) const;

  // Reset the page shown, from the built-in defaults or from SetupBackup.
  void ButtonDefaultClick();
  void ButtonRestoreClick();

  // The component arrays, by index.
  std::array<TColorBox*, ColorCount> CbColor{};
  std::array<QSpinBox*, ColorCount> CTBar{};
  std::array<TPictureBox*, ColorCount> CTImage{};
  // One per column of the kind popup that has a switch (CKBox1..7); null for the columns that
  // are always on (0 and 8).
  std::array<QCheckBox*, ShowKindCount> CKBox{};
  std::array<TPictureBox*, StockedPenCount> SPImage{};
  std::array<TColorBox*, StockedPenCount> SPClrBx{};
  std::array<QSpinBox*, StockedPenCount> SPTrkBr{};
  std::array<QComboBox*, StockedPenCount> SPCmbBx{};
  std::array<QComboBox*, StockedPenCount> SPKndBx{};
  std::array<TPageSelector*, PageCount> Rect{};

  // Named components.
  // The column and the pages; they scroll where the screen has less room than they need.
  QScrollArea* ScrollPages = nullptr;
  QStackedWidget* TabControl1 = nullptr;
  QLabel* LbTitle = nullptr;
  QPushButton* ButtonDefault = nullptr;
  QPushButton* ButtonRestore = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  TColorBox* CbClrWB0 = nullptr;
  TColorBox* CbClrWB1 = nullptr;
  QSpinBox* CbTbWB0 = nullptr;
  QSpinBox* CbTbWB1 = nullptr;
  TPictureBox* WBImage = nullptr;
  QLabel* LbEraserWidth = nullptr;
  TTrackBar* TbEraserWidth = nullptr;
  QCheckBox* SwPenSmoothing = nullptr;
  TColorBox* CbStockPointerColor = nullptr;
  QComboBox* CbCrMonitor = nullptr;
  QComboBox* CbYnkModeKey = nullptr;
  QKeySequenceEdit* EdModeShortcut = nullptr;
  // In a Wayland session: binds the mode key in the desktop itself (BindInDesktop).
  QPushButton* BtBindInDesktop = nullptr;
  QComboBox* CbMenuPos = nullptr;
  QCheckBox* SwToolbarMargin = nullptr;
  QCheckBox* SwRecRect = nullptr;

  // The caption of the eraser row for a thickness.
  static QString EraserCaption(double AThickness);
  // AValue rounded to nearest, halves to even, then clamped to [AMin, AMax]; how the whole
  // number boxes show a fractional value from the file.
  static int WholeValue(double AValue, int AMin, int AMax);

 protected:
  void changeEvent(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void moveEvent(QMoveEvent* AEvent) override;
  // The window's exposure: the window manager has framed it by then.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // Building the form.
  void FormCreate();
  QWidget* NewPage(const QString& AHeader);
  static QVBoxLayout* PageLayout(QWidget* APage);
  // The control of a setting row, named after it (nullptr for rows a page builds itself).
  QWidget* NewRowControl(const TSettingRow& ARow, QWidget* AParent);
  // The size the content asks for: the design size, or the layout's minimum where that is
  // larger. Fixes the dialog at it (bounded by the screen once shown).
  void SizeToContent();
  // Bounds the dialog by the free area of its screen less the window frame, and moves it
  // inside that area; the column and pages scroll, the bottom bar stays in view. A dialog not
  // shown keeps the size of its content.
  void ScreenFit();
  void CreatePenColorPage();
  void CreatePenWidthPage();
  void CreatePenKindPage();
  void CreateStockedPenPage();
  void CreateWhiteboardPage();
  void CreateDetailedPage();
  void CreateBottomBar();

  // Loading a page's controls from a set of values (LoadControls, Default, Restore): every
  // setting row's control of the page, then the page's previews.
  void LoadPage(int APage, const TSetup& AValues);
  // One row's control of index AIndex from AValues, or back into AValues.
  void LoadControl(const TSettingRow& ARow, int AIndex, TSetup& AValues);
  void ApplyControl(const TSettingRow& ARow, int AIndex, TSetup& AValues) const;
  // The capture monitor list as the monitors are now.
  void MonitorListFill();

  // Binds the shortcut (or mode key) shown to "ynkora-desktop --toggle" in the desktop: on
  // GNOME as a custom keybinding (or removes it), elsewhere shows the configuration line.
  void BindInDesktop();

  // Change handlers.
  void CTBarXChange(int AIndex);
  void SPXChange(int AIndex);
  void WBXChange();
  void TbEraserWidthChange();
  // A recorded shortcut that may not be held is refused with the reason, and the one shown
  // before it (loaded or recorded) comes back.
  void ModeShortcutChange(const QKeySequence& ASequence);

  // Keeps a preview from writing into the control whose change started it.
  std::array<bool, ColorCount> FCTBarGuard{};
  std::array<bool, StockedPenCount> FSPKndBxGuard{};

  TSetup FSetupBackup;
  QKeySequence FShortcutAccepted;
  bool FMonitorChanged = false;
  bool FToolbarChanged = false;
  // What the content asks for (SizeToContent).
  QSize FContentSize;
  QWidget* FBottomBar = nullptr;
  // The dialog was moved into its screen's free area since it was last shown.
  bool FPlacedThisShow = false;
  // The window manager's frame as last seen on a framed showing; a window shown again is
  // framed only after it maps, and until then has no frame.
  QMargins FFrameSeen;
};
