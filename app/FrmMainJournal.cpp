// The main window and the drawing journal: the histories come from the journal at creation,
// a new picture history is announced to it, and what it has to tell the user is shown in the
// notice box.
#include "app/FrmMain.h"
#include "journal/DrawingJournal.h"

void TFrmMain::JournalRestore() {
  if (FJournal == nullptr) return;
  TJournalHistories kept = FJournal->TakeRestored();
  for (const THistory h : {THistory::Desktop, THistory::Whiteboard, THistory::Picture})
    FModes.HistorySet(h, std::move(kept.Mngs[static_cast<size_t>(h)]));
  // The picture mode tries the file again when it is asked for; a file that is gone leaves
  // it on the whiteboard, as any picture that cannot be used does, and its drawing waits.
  PictFileName = kept.PictFileName;
  // Queued: a write fails inside a history's operation, in the middle of a stroke's commit.
  connect(
      FJournal, &TDrawingJournal::Failed, this,
      [this](const QString& AMessage) { NoticeShow({AMessage}); }, Qt::QueuedConnection);
}

void TFrmMain::JournalPictureOpened() {
  if (FJournal != nullptr)
    FJournal->PictureOpened(PictFileName, *FModes.History(THistory::Picture));
}

void TFrmMain::JournalNoticesCheck() {
  if (FJournal != nullptr) NoticeShow(FJournal->TakeNotices());
}
