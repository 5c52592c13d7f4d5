// TKeySheet: the list of every key and pointer gesture, laid over the whole overlay (a child
// of the main window, so it lies on the capture monitor above the drawing and the toolbar).
// Its text comes from KeySheetSections (app/KeyTable.h). Any key or click closes it and is
// used up by it. GUI thread only.
#pragma once

#include <QWidget>
#include <vector>

#include "app/KeyTable.h"

class TKeySheet : public QWidget {
  Q_OBJECT

 public:
  explicit TKeySheet(QWidget* AParent);

  // Fills the sheet from ASetup, covers the parent, shows itself and takes the keyboard.
  void SheetShow(const TSetup& ASetup);
  // Hides it and gives the keyboard back to the parent.
  void SheetClose();
  // What the sheet shows, for tests.
  const std::vector<TKeySheetSection>& Sections() const { return FSections; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

 private:
  std::vector<TKeySheetSection> FSections;
};
