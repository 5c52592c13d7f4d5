// TSplashFrm: the picture shown while the program starts: borderless, 512 x 256, centred on
// the screen (with the native overlay: on a layer surface of its own centred on the capture
// monitor, where it has the keys as a window shown at start does). Lives only during
// start-up. A missing picture raises EYnkError.
#pragma once

#include <QImage>
#include <QWidget>

inline constexpr int SplashShowMs = 1500;

class TSplashFrm : public QWidget {
  Q_OBJECT

 public:
  // AMonitor: where the native overlay shows it (the capture monitor); elsewhere it is centred
  // on the primary screen.
  explicit TSplashFrm(QWidget* AParent = nullptr, int AMonitor = 0);
  ~TSplashFrm() override;
  const QImage& Picture() const { return FImage1; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

 private:
  void FormCreate();
  QImage FImage1;
  int FMonitor = 0;
  bool FNative = false;  // shown on the native overlay's surface, not as a window of Qt's
};
