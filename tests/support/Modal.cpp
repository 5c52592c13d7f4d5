#include "support/Modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace ynktest {

void OnNextModal(std::function<void(QWidget*)> AAction) {
  const ::testing::TestInfo* owner = ::testing::UnitTest::GetInstance()->current_test_info();
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, owner, AAction = std::move(AAction)] {
    if (::testing::UnitTest::GetInstance()->current_test_info() != owner) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    AAction(modal);
  });
  timer->start();
}

}  // namespace ynktest
