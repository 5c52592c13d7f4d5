// The actions the desktop can ask of the program: one table that the command line, the
// D-Bus interface (app/DesktopControl.h) and its documentation share. A row names the
// command-line option, the D-Bus method, the argument and the command of the main window it
// runs through (fcNone where the action is an operation of the window of its own: a mode,
// a stocked pen, a file, the clipboard).
//
// DesktopActionRun is the one path every action takes into the main window. It raises
// EYnkError with a message for the user when the action fails or cannot run now; callers
// put it inside their error guard (the error box, or the reply of a D-Bus call).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "controls/FlatBtnCommon.h"

class TFrmMain;

enum class TDesktopAction : uint8_t {
  Toggle,      // cursor mode <-> desktop pen mode, as the mode key
  Pen,         // desktop pen mode
  Cursor,      // cursor mode
  Whiteboard,  // whiteboard mode
  Undo,
  Redo,
  Clear,    // erase all
  Stocked,  // a stocked pen, by its digit key
  Save,     // the image the save command writes, into a file
  Copy,     // the same image on the clipboard
  Quit,
};

enum class TActionArg : uint8_t { None, StockKey, File };

struct TDesktopActionRow {
  TDesktopAction Action;
  const char* Option;     // command-line option, without the dashes
  const char* Method;     // D-Bus method of the Control interface
  TActionArg Arg;         // what the option and the method take
  const char* ValueName;  // the argument in the help text
  const char* Help;
  TTagCommand Command;  // run through TFrmMain::CommandRun; fcNone: an operation of its own
};

inline constexpr std::array<TDesktopActionRow, 11> DesktopActions{{
    {TDesktopAction::Toggle, "toggle", "Toggle", TActionArg::None, "",
     "Switch between cursor mode and desktop pen mode, as the mode key does.", fcNone},
    {TDesktopAction::Pen, "pen", "Pen", TActionArg::None, "", "Switch to desktop pen mode.",
     fcNone},
    {TDesktopAction::Cursor, "cursor", "Cursor", TActionArg::None, "", "Switch to cursor mode.",
     fcNone},
    {TDesktopAction::Whiteboard, "whiteboard", "Whiteboard", TActionArg::None, "",
     "Switch to whiteboard mode.", fcNone},
    {TDesktopAction::Undo, "undo", "Undo", TActionArg::None, "",
     "Undo the last step of the drawing shown.", fcUNDO},
    {TDesktopAction::Redo, "redo", "Redo", TActionArg::None, "",
     "Redo the last undone step of the drawing shown.", fcREDO},
    {TDesktopAction::Clear, "clear", "Clear", TActionArg::None, "",
     "Erase all of the drawing shown (undo brings it back).", fcErAll},
    {TDesktopAction::Stocked, "stocked", "Stocked", TActionArg::StockKey, "N",
     "Take stocked pen N, as its digit key does: 1 to 9 the first nine pens, 0 the tenth.", fcNone},
    {TDesktopAction::Save, "save", "Save", TActionArg::File, "FILE",
     "Save the drawing with its background into FILE (.png, .jpg or .bmp; an existing file is "
     "replaced).",
     fcNone},
    {TDesktopAction::Copy, "copy", "Copy", TActionArg::None, "",
     "Copy the drawing with its background to the clipboard as a PNG image.", fcNone},
    {TDesktopAction::Quit, "quit", "Quit", TActionArg::None, "",
     "End the running program (nothing is saved).", fcClose},
}};

const TDesktopActionRow& DesktopActionRow(TDesktopAction AAction);

// One action with its argument: Number for Stocked (the digit key), File for Save (an
// absolute file name).
struct TDesktopRequest {
  TDesktopAction Action = TDesktopAction::Toggle;
  int Number = 0;
  QString File;
  friend bool operator==(const TDesktopRequest&, const TDesktopRequest&) = default;
};

// The stocked pen a digit key selects (the keys 1 .. 9 the pens 0 .. 8, the key 0 pen 9);
// nothing for other numbers.
std::optional<int> StockIndexOfKey(int AKey);

// Runs command ACmd of the main window for a caller outside it (the tray, the desktop
// actions): refuses while a dialog of the program is open (EYnkError), closes an open popup,
// then TFrmMain::CommandRun, which raises what the command raises.
void DesktopCommandRun(TFrmMain& AMain, TTagCommand ACmd);

// Runs ARequest on AMain: closes an open popup first, then does what the row says. Switching
// to the mode the window is in already changes nothing. Raises EYnkError when the argument is
// out of range (a stocked key outside 0 .. 9, a relative file name), when the work fails (the
// file cannot be written) or when the window cannot take it now (a dialog of the program is
// open). GUI thread only.
void DesktopActionRun(TFrmMain& AMain, const TDesktopRequest& ARequest);
