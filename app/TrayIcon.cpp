/*
 * Puts the program in the system tray: a menu of modes and commands, and a click that toggles the
 * mode. The constructor builds the menu at once, but the icon appears only when a tray is
 * available, which a timer keeps checking until then. Entries run through DesktopActionRun or
 * DesktopCommandRun, inside ErrorGuard. The window's ModeChanged signal keeps the checked entry in
 * step with the mode.
 */
#include "app/TrayIcon.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/DesktopActions.h"
#include "app/ErrorBox.h"
#include "app/FrmMain.h"

TTrayIcon::TTrayIcon(TFrmMain& AMain, TAvailable AAvailable)
    : QObject(&AMain), FMain(&AMain), FAvailable(std::move(AAvailable)) {
  // An empty AAvailable means asking Qt; a caller can pass its own test instead.
  if (!FAvailable) FAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  FMenu = std::make_unique<QMenu>();
  FMenu->setObjectName(QStringLiteral("TrayMenu"));

  const auto action = [this](const QString& AText, std::function<void()> ARun) {
    QAction* a = FMenu->addAction(AText);
    // The runners raise EYnkError when an action is refused or fails; the guard keeps it from
    // leaving the slot into Qt's event loop.
    connect(a, &QAction::triggered, this, [ARun = std::move(ARun)] { ErrorGuard(ARun); });
    return a;
  };
  const auto request = [this](TDesktopAction AAction) {
    return [this, AAction] { DesktopActionRun(*FMain, {AAction, 0, {}}); };
  };
  const auto command = [this](TTagCommand ACmd) {
    return [this, ACmd] { DesktopCommandRun(*FMain, ACmd); };
  };

  auto* modes = new QActionGroup(FMenu.get());
  // The optional policy permits no checked entry at all, which is what ModeShow leaves for a mode
  // other than these three.
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  FCursor = action(tr("Cursor mode"), request(TDesktopAction::Cursor));
  FPen = action(tr("Desktop pen mode"), request(TDesktopAction::Pen));
  FWhiteboardMode = action(tr("Whiteboard mode"), request(TDesktopAction::Whiteboard));
  for (QAction* a : {FCursor, FPen, FWhiteboardMode}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  FMenu->addSeparator();
  FToggle = action(tr("Toggle cursor / pen"), request(TDesktopAction::Toggle));
  FWhiteboard = action(tr("Whiteboard"), command(fcWBrd));
  FMenu->addSeparator();
  FSetup = action(tr("Setup..."), command(fcSetup));
  FAbout = action(tr("About..."), command(fcAbout));
  FMenu->addSeparator();
  FQuit = action(tr("Quit"), request(TDesktopAction::Quit));

  // A checked entry must not turn itself off: it shows the mode, whatever the click did.
  connect(modes, &QActionGroup::triggered, this, [this] { ModeShow(FMain->YnkModeGet()); });
  connect(FMain, &TFrmMain::ModeChanged, this, &TTrayIcon::ModeShow);
  connect(FMenu.get(), &QMenu::aboutToShow, this, &TTrayIcon::EntriesEnable);
  // The signal reports later changes only, so the starting mode is set by hand, once the three
  // entries exist.
  ModeShow(FMain->YnkModeGet());

  // Must exist before the first AvailabilityCheck, which stops it on success.
  FCheck = new QTimer(this);
  FCheck->setInterval(TrayCheckMs);
  connect(FCheck, &QTimer::timeout, this, &TTrayIcon::AvailabilityCheck);
  AvailabilityCheck();
  if (FIcon == nullptr) FCheck->start();
}

// Left to QObject's child cleanup, the icon would outlive FMenu, because members are destroyed
// before the base class deletes its children.
TTrayIcon::~TTrayIcon() {
  // The icon goes before the menu it shows.
  delete FIcon;
  FIcon = nullptr;
}

void TTrayIcon::AvailabilityCheck() {
  // Once made, the icon stays, and further calls do nothing.
  if (FIcon != nullptr || !FAvailable()) return;
  FCheck->stop();
  FIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
  FIcon->setObjectName(QStringLiteral("TrayIcon"));
  FIcon->setToolTip(QStringLiteral("Ynkora Desktop"));
  FIcon->setContextMenu(FMenu.get());
  connect(FIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r != QSystemTrayIcon::Trigger) return;
    // DesktopActionRun would refuse here with an error; a click on the icon during a dialog is
    // dropped quietly instead.
    if (QApplication::activeModalWidget() != nullptr) return;
    ErrorGuard([this] { DesktopActionRun(*FMain, {TDesktopAction::Toggle, 0, {}}); });
  });
  FIcon->show();
}

void TTrayIcon::ModeShow(TWindowMode AMode) {
  FCursor->setChecked(AMode == ModeCursor);
  FPen->setChecked(AMode == ModeDesktopPen);
  FWhiteboardMode->setChecked(AMode == ModeWhiteboard);
}

// Runs each time the menu is about to open, so the entries follow the dialog state of that moment.
// Quit is disabled too.
void TTrayIcon::EntriesEnable() {
  const bool free = QApplication::activeModalWidget() == nullptr;
  for (QAction* a : FMenu->actions()) a->setEnabled(free);
}
