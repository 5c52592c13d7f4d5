// The commands of the main window as data: one row per TTagCommand, in ordinal order.
// TFrmMain::CommandExecute looks a command up here and runs the row's handler (a member of
// TMainCommands, app/MainCommands.h); a command whose row has no handler does nothing (the
// cursor is still updated). Rows may grow new columns without touching the dispatcher. A command's
// keys are rows of KeyTable (app/KeyTable.h).
#pragma once

#include <array>
#include <cstddef>

#include "app/MainCommands.h"
#include "controls/FlatBtnCommon.h"

struct TCommandRow {
  TTagCommand Command;
  void (TMainCommands::*Execute)();  // null: the command has no action
  const char* Name;                  // what tooltips and the key sheet call it; "" for none
};

inline constexpr std::array<TCommandRow, TagCommandCount> CommandTable{{
    {fcStock, &TMainCommands::AcPenStockExecute, "Stocked pens"},
    {fcPref, nullptr, "Collapse toolbar"},
    {fcNext, nullptr, "Expand toolbar"},
    {fcColor, &TMainCommands::AcColorExecute, "Colour"},
    {fcWidth, &TMainCommands::AcWidthExecute, "Width"},
    {fcDash, &TMainCommands::AcDashExecute, "Dash style"},
    {fcKind, &TMainCommands::AcKindExecute, "Pen kind"},
    {fcOpen, &TMainCommands::AcOpenExecute, "Open picture"},
    {fcSave, &TMainCommands::AcSaveExecute, "Save image"},
    {fcUNDO, &TMainCommands::AcUNDOExecute, "Undo"},
    {fcREDO, &TMainCommands::AcREDOExecute, "Redo"},
    {fcErase, &TMainCommands::AcEraseExecute, "Eraser on/off"},
    {fcZoom0, &TMainCommands::AcZoom0Execute, "Zoom in"},
    {fcZoom1, &TMainCommands::AcZoom1Execute, "Zoom out"},
    {fcMove, &TMainCommands::AcMoveExecute, "Move the view"},
    {fcWBrd, &TMainCommands::AcWBrdExecute, "Whiteboard on/off"},
    {fcSel0, &TMainCommands::AcSelectExecute, "Select rectangle"},
    {fcSel1, &TMainCommands::AcLassoExecute, "Select lasso"},
    {fcMView, &TMainCommands::Ac2ndExecute, "Sub view"},
    {fcRot0, nullptr, "Rotate right"},
    {fcRot1, nullptr, "Rotate left"},
    {fcAbout, &TMainCommands::AcAboutExecute, "About"},
    {fcSetup, &TMainCommands::AcSetupExecute, "Setup"},
    {fcPlay0, nullptr, "Play"},
    {fcPlay1, nullptr, ""},
    {fcMenu, &TMainCommands::AcMenuExecute, "Menu"},
    {fcClose, &TMainCommands::AcCloseExecute, "Close the program"},
    {fcErAll, &TMainCommands::AcEraseAllExecute, "Erase all"},
    {fcCenter, &TMainCommands::AcCenterExecute, "Fit the view"},
    {fcPoint0, &TMainCommands::AcPointer0Execute, "Laser pointer 1"},
    {fcPoint1, &TMainCommands::AcPointer1Execute, "Laser pointer 2"},
    {fcPICT, &TMainCommands::AcPictExecute, "Picture on/off"},
    {fcNone, nullptr, ""},
}};

// The table is indexed by ordinal: a row out of place is a build error.
constexpr bool CommandTableInOrder() {
  for (size_t i = 0; i < CommandTable.size(); ++i)
    if (CommandTable[i].Command != i) return false;
  return true;
}
static_assert(CommandTableInOrder(), "CommandTable rows must follow the TTagCommand ordinals");
