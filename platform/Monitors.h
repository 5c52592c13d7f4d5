// The monitor list, monitor capture and the pointer position, in virtual-screen pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

// Reads the monitors in the server's order. Run once at start; the list is not refreshed.
void MonitorsEnum();
const std::vector<QRect>& MonitorRects();
int MonitorCount();

// Copies monitor AIndex (outside the list: monitor 0) into ABitmap, top row first, opaque,
// ARGB32 premultiplied.
void MonitorCapture(int AIndex, QImage& ABitmap);

QPoint MousePosGet();
