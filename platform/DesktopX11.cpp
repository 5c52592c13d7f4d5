// The desktop on X11 (DesktopX11.h).
#include "DesktopX11.h"

std::unique_ptr<TDesktopPlatform> DesktopPlatformX11() {
  return std::make_unique<TDesktopX11>();
}
