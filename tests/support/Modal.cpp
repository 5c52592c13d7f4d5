#include "support/Modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace ynktest {

namespace {

struct TModalHook {
  const ::testing::TestInfo* Owner = nullptr;
  std::function<void(QWidget*)> Action;
  QElapsedTimer Shown;  // since when the dialog has been shown without being active

  // True when the hook is done: its test has ended (AModal stays null) or the dialog is ready.
  bool Poll(QWidget*& AModal) {
    if (::testing::UnitTest::GetInstance()->current_test_info() != Owner) return true;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return false;
    if (!Shown.isValid()) Shown.start();
    // As a user would: once the window system has made the dialog active, so that its focus
    // widget has the keyboard (a file dialog's line edit behaves otherwise without it). A
    // window system that never activates it gets a second.
    if (!modal->isActiveWindow() && Shown.elapsed() < 1000) return false;
    AModal = modal;
    return true;
  }
};

}  // namespace

void OnNextModal(std::function<void(QWidget*)> AAction) {
  auto hook = std::make_shared<TModalHook>();
  hook->Owner = ::testing::UnitTest::GetInstance()->current_test_info();
  hook->Action = std::move(AAction);
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, hook] {
    QWidget* modal = nullptr;
    if (!hook->Poll(modal)) return;
    // Stopped before acting: the action may run an event loop of its own.
    timer->stop();
    timer->deleteLater();
    if (modal != nullptr) hook->Action(modal);
  });
  timer->start();
}

}  // namespace ynktest
