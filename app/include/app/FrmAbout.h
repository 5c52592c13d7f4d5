// TFrmAbout: the about box. The program's name, version and maker over the about picture,
// and a link to the user documentation page, opened in the user's browser.
//
// Created once at start and shown modally by the about command; its texts are set at
// creation. A missing picture raises EYnkError from the constructor.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

// "Ver." followed by AVersion, or "Ver.3.0" when AVersion is empty.
QString VersionCaption(const QString& AVersion);

// The documentation page as a file URL: the installed copy
// <prefix>/share/doc/ynkora-desktop/index.html beside the executable's <prefix>/bin, else
// the copy in the source tree the program was built from. AExeDir is the executable's
// folder (QCoreApplication::applicationDirPath()).
QString ProductPageUrl(const QString& AExeDir);

class TFrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmAbout(QWidget* AParent = nullptr);

  // Opens the documentation page (failures are not reported).
  void LbURLClick();

  QLabel* Image2 = nullptr;  // the background
  QLabel* Image1 = nullptr;  // the icon in the top band
  QLabel* LbTitle = nullptr;
  QLabel* LbVersion = nullptr;
  QLabel* LbProduct = nullptr;
  QLabel* LbURL = nullptr;
  QPushButton* ButtonOK = nullptr;

  // Number of times the link was followed (the page is opened once per click).
  int UrlOpenCount() const { return FUrlOpenCount; }

 Q_SIGNALS:
  void UrlOpened(const QString& AUrl);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void FormCreate();
  QString FUrl;
  int FUrlOpenCount = 0;
};
