// Shared pieces of the setup dialog tests: a fixture that points the settings file into a
// temporary folder and holds the settings the dialog edits, and readers of the dialog's
// state.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "settings/FrmSetup.h"

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new dialog (the kind icons are loaded here).
  std::unique_ptr<TFrmSetup> NewDialog();
  // The value of Section/Key in the saved file; empty when the file or the key is missing.
  QString IniValue(const QString& ASection, const QString& AKey) const;
  bool IniExists() const;

  QTemporaryDir FDir;
  // The settings the dialog runs on, from the built-in defaults.
  TSetup Values;

 private:
  QByteArray FOldXdg;
  bool FHadXdg = false;
};

// Runs AAction from the event loop as soon as a modal dialog runs (polling, no fixed sleep).
void WhenModal(std::function<void(QWidget*)> AAction);

// The controls of one page as text, previews included (as digests), for comparisons.
QStringList PageState(const TFrmSetup& ADlg, int APage);

// The colour of a pixel as 0xAARRGGBB, not premultiplied.
uint32_t PixelAt(const QImage& AImage, int AX, int AY);
// True when two colours differ by at most ATolerance in every channel.
bool Near(uint32_t A, uint32_t B, int ATolerance);
// Writes AImage into $YNK_TEST_OUTPUT_DIR (when set) so a failing pixel check can be looked at.
void DumpImage(const QImage& AImage, const QString& AName);
