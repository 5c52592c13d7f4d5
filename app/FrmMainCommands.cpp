// The window's side of the commands: the dispatcher over CommandTable, the pen operations,
// the popups and what the handlers (app/MainCommands.cpp) ask of the window.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <initializer_list>

#include "app/CommandTable.h"
#include "app/ErrorBox.h"
#include "app/FrmAbout.h"
#include "app/FrmMain.h"
#include "app/PenRules.h"
#include "controls/FlatBtnMng.h"
#include "platform/Monitors.h"
#include "setup/FrmSetup.h"

namespace {

// Runs a file dialog. When Enter accepts a name the completer was offering, the completer's
// list can stay open after the dialog has gone and would swallow the next click on the
// overlay: close whatever popup is left.
int FileDialogRun(QFileDialog* ADialog) {
  const int result = ADialog->exec();
  for (int i = 0; i < 8; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  return result;
}

}  // namespace

QStringList FileDialogFilters(const QString& AFilter) {
  const QStringList parts = AFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

TStockPen TFrmMain::CurrentPen() const {
  return TStockPen{YnkImage->YnkType(), YnkImage->YnkColor(), YnkImage->YnkWidth(),
                   YnkImage->YnkDash()};
}

void TFrmMain::CommandExecute(TTagCommand ACmd) {
  ErrorGuard([this, ACmd] { CommandRun(ACmd); });
}

void TFrmMain::CommandRun(TTagCommand ACmd) {
  // The cursor follows the tool at the next pointer move, whatever the command did.
  StepsRun({
      [this, ACmd] {
        const auto i = static_cast<size_t>(ACmd);
        if (i >= CommandTable.size()) return;
        if (const auto handler = CommandTable[i].Execute) (FCommands.*handler)();
      },
      [this] { YnkImage->CursorUpdate(); },
  });
}

// ---- Pens ----

void TFrmMain::StockPenSelect(int AIndex) {
  PenApply(FSetup.StockedPens[static_cast<size_t>(StockIndexClamp(AIndex))]);
}

void TFrmMain::PenButtonsUpdate() {
  const TStockPen pen = CurrentPen();
  FlatBtnMng.UpdateKind(pen.YnkType);
  FlatBtnMng.UpdateColor(pen.YnkType, pen.YnkColor, FSetup.StockedPens[0].YnkColor);
  FlatBtnMng.UpdateWidth(pen.YnkType, pen.YnkWidth);
  FlatBtnMng.UpdateDash(pen.YnkType, pen.YnkDash);
  YnkImage->CursorUpdate();
}

void TFrmMain::PenApply(const TStockPen& APen) {
  PenHeadSet(APen);
  PenButtonsUpdate();
}

void TFrmMain::PenHeadSet(const TStockPen& APen) {
  YnkImage->YnkHeadSet(APen.YnkType, APen.YnkColor, APen.YnkWidth, APen.YnkDash);
}

// ---- Popups ----

void TFrmMain::PopupOpen(const std::function<void(TMainPopup&, const TStockPen&)>& AFill) {
  AFill(*Popup, CurrentPen());
  // Beside the toolbar, so that a choice is a short way from the button that asked for it.
  QRect toolbar;
  if (GridLayoutMenu->isVisible())
    toolbar = QRect(GridLayoutMenu->mapToGlobal(QPoint(0, 0)), GridLayoutMenu->size());
  Popup->PopupShow(MonitorRect(FSetup.CaptureMonitor), toolbar);
  // Mapped now: cut to its panel, it holds the pointer before the next press comes.
  InputShapeUpdate();
}

// ---- What the commands ask of the window ----

TYnkImage& TFrmMain::CommandSurface() {
  return *YnkImage;
}

void TFrmMain::PopupClose() {
  Popup->PopupClose();
}

void TFrmMain::PictureOpen(const QString& AFile) {
  // A new picture starts a new history; the surface lets go of the old one first.
  if (YnkImage->YnkManager() == FModes.History(THistory::Picture)) YnkImage->SetYnkManager(nullptr);
  FModes.HistorySet(THistory::Picture, std::make_unique<TYnkManager>());
  PictFileName = AFile;
  JournalPictureOpened();
  ModeSet(ModePicture);
}

void TFrmMain::WatchStop() {
  TimerDtp->stop();
}

void TFrmMain::WatchStart() {
  TimerDtp->start();
}

// Made at the first opening and kept, with the folder and name last chosen: a file dialog
// holds its model of the folder and a thread that reads it, which a session may never need.
QFileDialog* TFrmMain::FileDialog(bool ASave) {
  QFileDialog*& dialog = ASave ? SaveDialog1 : OpenDialog1;
  if (dialog != nullptr) return dialog;
  if (ASave) {
    dialog = new QFileDialog(this, QString::fromLatin1(SaveDialogTitle));
    dialog->setObjectName(QStringLiteral("SaveDialog1"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(FileDialogFilters(QString::fromLatin1(SaveDialogFilter)));
    dialog->setSizeGripEnabled(true);
  } else {
    dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(FileDialogFilters(QString::fromLatin1(OpenDialogFilter)));
  }
  // Qt's own dialog: a window of this program, so it is kept above the overlay like the other
  // dialogs (a desktop's native dialog may open beneath an override-redirect window).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

QString TFrmMain::OpenDialogRun() {
  QFileDialog* const dialog = FileDialog(false);
  if (FileDialogRun(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog->selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QString TFrmMain::SaveDialogRun() {
  QFileDialog* const dialog = FileDialog(true);
  if (FileDialogRun(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog->selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

void TFrmMain::AboutDialogRun() {
  if (FrmAbout == nullptr && FAboutMake) FrmAbout = FAboutMake(this);
  if (FrmAbout != nullptr) FrmAbout->exec();
}

void TFrmMain::SetupDialogRun() {
  if (FrmSetup == nullptr && FSetupMake) FrmSetup = FSetupMake(this);
  if (FrmSetup != nullptr) FrmSetup->Execute(FSetup);
}

bool TFrmMain::SetupMonitorChanged() const {
  return FrmSetup != nullptr && FrmSetup->MonitorChanged();
}

bool TFrmMain::SetupToolbarChanged() const {
  return FrmSetup != nullptr && FrmSetup->ToolbarChanged();
}

void TFrmMain::MonitorFollow() {
  const QRect r = MonitorRect(FSetup.CaptureMonitor);
  if (!r.isEmpty()) setGeometry(r);
}

void TFrmMain::Quit() {
  QCoreApplication::quit();
}
