#include <QApplication>
#include <QBuffer>
#include <QImageReader>

#include "FuzzCheck.h"

void FuzzQtInit() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's own event dispatcher: with glib's, each pool thread that composes a large picture
  // holds a main context that the leak check, run after an input, counts as lost.
  qputenv("QT_NO_GLIB", "1");
  // Qt's warnings about broken pictures would drown libFuzzer's output.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // Qt keeps argc and argv for the application's life and takes its own options out of
  // them, so it gets a list of its own rather than libFuzzer's.
  static int argc = 1;
  static char name[] = "ynk-fuzzer";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends; reachable, so not a leak.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  QByteArray none;
  QBuffer buffer(&none);
  (void)QImageReader(&buffer).read();
  (void)QImageReader::supportedImageFormats();
}
