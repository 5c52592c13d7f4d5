// TSplashFrm: the picture shown while the program starts: borderless, 512 x 256, centred on
// the screen. Lives only during start-up. A missing picture raises EYnkError.
#pragma once

#include <QImage>
#include <QWidget>

inline constexpr int SplashShowMs = 1500;

class TSplashFrm : public QWidget {
  Q_OBJECT

 public:
  explicit TSplashFrm(QWidget* AParent = nullptr);
  const QImage& Picture() const { return FImage1; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  void FormCreate();
  QImage FImage1;
};
