// The commands of the main window as data: one row per TTagCommand, in ordinal order.
// TFrmMain::CommandExecute looks a command up here and runs the row's handler; a command
// whose row has no handler does nothing (the cursor is still updated). Rows may grow new
// columns without touching the dispatcher. A command's keys are rows of KeyTable
// (app/KeyTable.h).
#pragma once

#include <array>
#include <cstddef>

#include "app/FrmMain.h"
#include "controls/FlatBtnCommon.h"

struct TCommandRow {
  TTagCommand Command;
  void (TFrmMain::*Execute)();  // null: the command has no action
  const char* Name;             // what tooltips and the key sheet call it; "" for none
};

inline constexpr std::array<TCommandRow, TagCommandCount> CommandTable{{
    {fcStock, &TFrmMain::AcPenStockExecute, "Stocked pens"},
    {fcPref, nullptr, "Collapse toolbar"},
    {fcNext, nullptr, "Expand toolbar"},
    {fcColor, &TFrmMain::AcColorExecute, "Colour"},
    {fcWidth, &TFrmMain::AcWidthExecute, "Width"},
    {fcDash, &TFrmMain::AcDashExecute, "Dash style"},
    {fcKind, &TFrmMain::AcKindExecute, "Pen kind"},
    {fcOpen, &TFrmMain::AcOpenExecute, "Open picture"},
    {fcSave, &TFrmMain::AcSaveExecute, "Save image"},
    {fcUNDO, &TFrmMain::AcUNDOExecute, "Undo"},
    {fcREDO, &TFrmMain::AcREDOExecute, "Redo"},
    {fcErase, &TFrmMain::AcEraseExecute, "Eraser on/off"},
    {fcZoom0, &TFrmMain::AcZoom0Execute, "Zoom in"},
    {fcZoom1, &TFrmMain::AcZoom1Execute, "Zoom out"},
    {fcMove, &TFrmMain::AcMoveExecute, "Move the view"},
    {fcWBrd, &TFrmMain::AcWBrdExecute, "Whiteboard on/off"},
    {fcSel0, &TFrmMain::AcSelectExecute, "Select rectangle"},
    {fcSel1, &TFrmMain::AcLassoExecute, "Select lasso"},
    {fcMView, &TFrmMain::Ac2ndExecute, "Sub view"},
    {fcRot0, nullptr, "Rotate right"},
    {fcRot1, nullptr, "Rotate left"},
    {fcAbout, &TFrmMain::AcAboutExecute, "About"},
    {fcSetup, &TFrmMain::AcSetupExecute, "Setup"},
    {fcPlay0, nullptr, "Play"},
    {fcPlay1, nullptr, ""},
    {fcMenu, &TFrmMain::AcMenuExecute, "Menu"},
    {fcClose, &TFrmMain::AcCloseExecute, "Close the program"},
    {fcErAll, &TFrmMain::AcEraseAllExecute, "Erase all"},
    {fcCenter, &TFrmMain::AcCenterExecute, "Fit the view"},
    {fcPoint0, &TFrmMain::AcPointer0Execute, "Laser pointer 1"},
    {fcPoint1, &TFrmMain::AcPointer1Execute, "Laser pointer 2"},
    {fcPICT, &TFrmMain::AcPictExecute, "Picture on/off"},
    {fcNone, nullptr, ""},
}};

// The table is indexed by ordinal: a row out of place is a build error.
constexpr bool CommandTableInOrder() {
  for (size_t i = 0; i < CommandTable.size(); ++i)
    if (CommandTable[i].Command != i) return false;
  return true;
}
static_assert(CommandTableInOrder(), "CommandTable rows must follow the TTagCommand ordinals");
