// Where the popup's panel goes: beside the toolbar, on the capture monitor.
//
// PopupPanelPlace(AMonitor, AToolbar, APanel), all in global coordinates: the panel lies
// beside the toolbar, on its inner side (left of a toolbar in the right half of the
// monitor, right of one in the left half), PopupToolbarGap pixels away, its top aligned
// with the toolbar's top when the toolbar is in the upper half and its bottom with the
// toolbar's bottom otherwise. Where the monitor is too narrow for that, the panel goes
// below (upper half) or above (lower half) the toolbar, aligned with the toolbar's outer
// edge. The result always lies inside AMonitor when the panel fits the monitor at all
// (otherwise at the monitor's top-left corner). An empty toolbar (none shown) centres the
// panel on the monitor, as does a toolbar off the monitor. Header-only: the end-to-end
// tests find the cells with it.
#pragma once

#include <QRect>
#include <QSize>
#include <algorithm>

inline constexpr int PopupToolbarGap = 6;

inline QRect PopupPanelPlace(const QRect& AMonitor, const QRect& AToolbar, QSize APanel) {
  const int w = APanel.width();
  const int h = APanel.height();
  // Into the monitor: right and bottom first, so that a panel too big for it starts at its
  // top-left corner.
  const auto clamp = [&](int AX, int AY) {
    const int x = std::max(AMonitor.left(), std::min(AX, AMonitor.left() + AMonitor.width() - w));
    const int y = std::max(AMonitor.top(), std::min(AY, AMonitor.top() + AMonitor.height() - h));
    return QRect(x, y, w, h);
  };
  if (AToolbar.isEmpty() || !AMonitor.intersects(AToolbar))
    return clamp(AMonitor.left() + (AMonitor.width() - w) / 2,
                 AMonitor.top() + (AMonitor.height() - h) / 2);

  const QPoint mid = AMonitor.center();
  const bool right = AToolbar.center().x() > mid.x();
  const bool bottom = AToolbar.center().y() > mid.y();
  const int besideX = right ? AToolbar.left() - PopupToolbarGap - w
                            : AToolbar.left() + AToolbar.width() + PopupToolbarGap;
  const int besideY = bottom ? AToolbar.top() + AToolbar.height() - h : AToolbar.top();
  if (besideX >= AMonitor.left() && besideX + w <= AMonitor.left() + AMonitor.width())
    return clamp(besideX, besideY);

  const int outerX = right ? AToolbar.left() + AToolbar.width() - w : AToolbar.left();
  const int outerY = bottom ? AToolbar.top() - PopupToolbarGap - h
                            : AToolbar.top() + AToolbar.height() + PopupToolbarGap;
  return clamp(outerX, outerY);
}
