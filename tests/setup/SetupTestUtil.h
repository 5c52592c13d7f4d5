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

#include "setup/FrmSetup.h"
#include "support/Modal.h"
#include "support/Pixels.h"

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

// The controls of one page as text, previews included (as digests), for comparisons.
QStringList PageState(const TFrmSetup& ADlg, int APage);

// The shared pixel readers, checks and the modal-dialog hook.
using ynktest::DumpImage;
using ynktest::Near;
using ynktest::OnNextModal;
using ynktest::PixelAt;
