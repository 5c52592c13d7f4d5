// What the fuzz targets share: a check that names what failed before it aborts (libFuzzer
// keeps the input of an abort like that of a crash), and the Qt set-up that the targets which
// need a QGuiApplication or widgets do once.
#pragma once

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool ACondition, const char* AWhat) {
  if (ACondition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", AWhat);
  std::abort();
}

// A QApplication on the offscreen platform for the whole run, with the image plugins loaded,
// so that what Qt keeps for the process is not taken for a leak of the first input. Call from
// LLVMFuzzerInitialize.
void FuzzQtInit();
