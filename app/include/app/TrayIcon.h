// TTrayIcon: the program's icon in the desktop's system tray, where the desktop has one.
//
// Its menu shows the window's mode (Cursor mode, Desktop pen mode, Whiteboard mode: one is
// checked, none in picture mode; choosing one switches to it) and offers Toggle (cursor <->
// desktop pen mode, as the mode key), Whiteboard (the whiteboard command: on, and used again
// back to the mode before), Setup, About and Quit. A click on the icon toggles as well.
// Everything runs through the desktop actions and the window's commands (app/DesktopActions.h);
// an error goes to the error box. While a dialog of the program is open, the menu's entries
// are disabled.
//
// The menu and its actions exist from the start. The icon itself (QSystemTrayIcon) is made
// only once the desktop offers a tray: at creation, and otherwise at each later check
// (every TrayCheckMs), so a tray that starts after the program still gets the icon. GUI
// thread only.
#pragma once

#include <QObject>
#include <functional>

#include <memory>
#include "app/ModeController.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class TFrmMain;

inline constexpr int TrayCheckMs = 3000;

class TTrayIcon : public QObject {
  Q_OBJECT

 public:
  using TAvailable = std::function<bool()>;
  // AAvailable tells whether the desktop has a tray now (default: Qt's
  // QSystemTrayIcon::isSystemTrayAvailable). AMain must outlive the tray icon.
  explicit TTrayIcon(TFrmMain& AMain, TAvailable AAvailable = {});
  ~TTrayIcon() override;

  // Makes and shows the icon when there is a tray now and none was made yet.
  void AvailabilityCheck();

  // The icon (null until a tray was found) and the menu, for the program and its tests.
  QSystemTrayIcon* Icon() const { return FIcon; }
  QMenu* Menu() const { return FMenu.get(); }
  QAction* ActionCursor() const { return FCursor; }
  QAction* ActionPen() const { return FPen; }
  QAction* ActionWhiteboardMode() const { return FWhiteboardMode; }
  QAction* ActionToggle() const { return FToggle; }
  QAction* ActionWhiteboard() const { return FWhiteboard; }
  QAction* ActionSetup() const { return FSetup; }
  QAction* ActionAbout() const { return FAbout; }
  QAction* ActionQuit() const { return FQuit; }

 private:
  void ModeShow(TWindowMode AMode);
  void EntriesEnable();

  TFrmMain* FMain;
  TAvailable FAvailable;
  std::unique_ptr<QMenu> FMenu;
  QSystemTrayIcon* FIcon = nullptr;
  QTimer* FCheck = nullptr;
  QAction* FCursor = nullptr;
  QAction* FPen = nullptr;
  QAction* FWhiteboardMode = nullptr;
  QAction* FToggle = nullptr;
  QAction* FWhiteboard = nullptr;
  QAction* FSetup = nullptr;
  QAction* FAbout = nullptr;
  QAction* FQuit = nullptr;
};
