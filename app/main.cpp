#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ynkora Desktop"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("Ynkora Desktop"));
  window.resize(640, 400);
  window.show();
  return QApplication::exec();
}
