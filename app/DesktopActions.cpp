#include "app/DesktopActions.h"

#include <QApplication>
#include <QDir>

#include "app/FrmMain.h"
#include "platform/YnkError.h"

namespace {

// The rows follow the enumerators: a row out of place is a build error.
constexpr bool ActionsInOrder() {
  for (size_t i = 0; i < DesktopActions.size(); ++i)
    if (static_cast<size_t>(DesktopActions[i].Action) != i) return false;
  return true;
}
static_assert(ActionsInOrder(), "DesktopActions rows must follow the TDesktopAction order");

// A mode switch that leaves the window where it is rebuilds the background for nothing.
void ModeEnter(TFrmMain& AMain, TWindowMode AMode) {
  if (AMain.YnkModeGet() != AMode) AMain.ModeSet(AMode);
}

// What every entry from outside the window does first.
void OutsideEntry(TFrmMain& AMain) {
  // A dialog runs its own event loop inside its command: an action now would run in the
  // middle of that command, or open a second dialog over the first.
  if (QApplication::activeModalWidget() != nullptr)
    throw EYnkError(
        QStringLiteral("Ynkora Desktop has a dialog open. Close the dialog, then try again."));
  // The popup's choices start from the pen it was filled with.
  AMain.PopupGet().PopupClose();
}

}  // namespace

const TDesktopActionRow& DesktopActionRow(TDesktopAction AAction) {
  return DesktopActions[static_cast<size_t>(AAction)];
}

std::optional<int> StockIndexOfKey(int AKey) {
  if (AKey < 0 || AKey > 9) return std::nullopt;
  return AKey == 0 ? 9 : AKey - 1;
}

void DesktopCommandRun(TFrmMain& AMain, TTagCommand ACmd) {
  OutsideEntry(AMain);
  AMain.CommandRun(ACmd);
}

void DesktopActionRun(TFrmMain& AMain, const TDesktopRequest& ARequest) {
  const TDesktopActionRow& row = DesktopActionRow(ARequest.Action);
  if (row.Command != fcNone) {
    DesktopCommandRun(AMain, row.Command);
    return;
  }
  OutsideEntry(AMain);
  switch (ARequest.Action) {
    case TDesktopAction::Toggle:
      AMain.ModeToggle();
      break;
    case TDesktopAction::Pen:
      ModeEnter(AMain, ModeDesktopPen);
      break;
    case TDesktopAction::Cursor:
      ModeEnter(AMain, ModeCursor);
      break;
    case TDesktopAction::Whiteboard:
      ModeEnter(AMain, ModeWhiteboard);
      break;
    case TDesktopAction::Stocked: {
      const std::optional<int> index = StockIndexOfKey(ARequest.Number);
      if (!index)
        throw EYnkError(QStringLiteral("There is no stocked pen %1: the stocked pens are 1 to 9 "
                                       "and 0, as their digit keys.")
                            .arg(ARequest.Number));
      AMain.StockPenSelect(*index);
      break;
    }
    case TDesktopAction::Save:
      // Relative to what? The caller's folder is not the program's.
      if (ARequest.File.isEmpty() || QDir::isRelativePath(ARequest.File))
        throw EYnkError(
            QStringLiteral("\"%1\" cannot be saved: the file name must be an absolute path.")
                .arg(ARequest.File));
      AMain.Surface().CaptureFile(ARequest.File);
      break;
    case TDesktopAction::Copy:
      AMain.CopyToClipboard();
      break;
    default:
      break;
  }
  AMain.Surface().CursorUpdate();
}
