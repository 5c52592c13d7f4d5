// A capture taken for a test: waits for the platform's answer with the event loop running.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <memory>

#include "platform/Monitors.h"

// Monitor AIndex's picture; a null image (and a failure) when no answer came in 5 s or the
// answer came more than once.
inline QImage CaptureWait(int AIndex) {
  struct TAnswer {
    QImage Image;
    int Calls = 0;
  };
  const auto answer = std::make_shared<TAnswer>();
  MonitorCapture(AIndex, [answer](QImage AImage) {
    answer->Image = std::move(AImage);
    ++answer->Calls;
  });
  const QDeadlineTimer deadline(5000);
  while (answer->Calls == 0 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  EXPECT_EQ(answer->Calls, 1) << "capture of monitor " << AIndex;
  return answer->Calls == 1 ? answer->Image : QImage();
}
