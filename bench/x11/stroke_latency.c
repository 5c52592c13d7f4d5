// stroke_latency: how long the ink of each pointer motion takes to reach the screen on X11.
// It drives strokes through XTest at a steady rate and watches the target window with the
// Damage extension: a motion's latency is the server time from its raw motion event to the
// first damage of the window that covers its point. Each motion moves STEP pixels to the
// right, more than the pen is wide, so the ink of the motion before cannot cover it.
//   stroke_latency PID [MOTIONS_PER_STROKE] [STROKES] [DELAY_US] [STEP]
// PID is the drawing program's (_NET_WM_PID); its screen-sized window is watched. Prints
// key=value lines: motions sent, motions whose ink was seen, median, p95 and max in ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
  int X, Y;
  long Sent;   // server time of its raw motion, -1 before it is seen
  long Inked;  // server time of the first damage over it, -1 before
} Motion;

static long NowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

static long WindowPid(Display* ADisplay, Window AWindow) {
  Atom pidAtom = XInternAtom(ADisplay, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(ADisplay, AWindow, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != NULL && count == 1 && format == 32)
    pid = (long)*(unsigned long*)data;
  if (data != NULL) XFree(data);
  return pid;
}

// The viewable window of APid that covers the screen, searched below AParent.
static Window FindWindow(Display* ADisplay, Window AParent, long APid, int AW, int AH) {
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(ADisplay, AParent, &root, &parent, &children, &n)) return None;
  Window found = None;
  for (unsigned int i = 0; i < n && found == None; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(ADisplay, children[i], &a) || a.map_state != IsViewable) continue;
    // Within a few pixels of it: some programs leave a row free.
    if (a.width >= AW - 4 && a.height >= AH - 4 && WindowPid(ADisplay, children[i]) == APid)
      found = children[i];
    else
      found = FindWindow(ADisplay, children[i], APid, AW, AH);
  }
  if (children != NULL) XFree(children);
  return found;
}

static int CompareLong(const void* A, const void* B) {
  const long a = *(const long*)A, b = *(const long*)B;
  return (a > b) - (a < b);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s PID [MOTIONS_PER_STROKE] [STROKES] [DELAY_US] [STEP]\n", argv[0]);
    return 2;
  }
  const long pid = atol(argv[1]);
  int perStroke = argc > 2 ? atoi(argv[2]) : 150;
  const int strokes = argc > 3 ? atoi(argv[3]) : 6;
  const long delayUs = argc > 4 ? atol(argv[4]) : 1000;
  const int step = argc > 5 ? atoi(argv[5]) : 10;
  Display* watch = XOpenDisplay(NULL);
  Display* drive = XOpenDisplay(NULL);
  if (watch == NULL || drive == NULL) {
    fprintf(stderr, "stroke_latency: no X display\n");
    return 1;
  }
  const int sw = DisplayWidth(watch, DefaultScreen(watch));
  const int sh = DisplayHeight(watch, DefaultScreen(watch));
  if (perStroke * step > sw - 80) perStroke = (sw - 80) / step;
  Window target = FindWindow(watch, DefaultRootWindow(watch), pid, sw, sh);
  if (target == None) {
    fprintf(stderr, "stroke_latency: no screen-sized window of pid %ld\n", pid);
    return 1;
  }
  int damageEvent, damageError, xiOpcode, xiEvent, xiError;
  if (!XDamageQueryExtension(watch, &damageEvent, &damageError) ||
      !XQueryExtension(watch, "XInputExtension", &xiOpcode, &xiEvent, &xiError)) {
    fprintf(stderr, "stroke_latency: no Damage or XInput2\n");
    return 1;
  }
  XDamageCreate(watch, target, XDamageReportRawRectangles);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask = {XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(watch, DefaultRootWindow(watch), &mask, 1);
  XSync(watch, False);

  const int total = perStroke * strokes;
  Motion* m = calloc((size_t)total, sizeof *m);
  const int rowGap = (sh - 100) / strokes;
  for (int s = 0; s < strokes; ++s)
    for (int i = 0; i < perStroke; ++i) {
      Motion* p = &m[s * perStroke + i];
      p->X = 40 + i * step;
      p->Y = 50 + rowGap / 2 + s * rowGap + (int)lround(sin(i * 0.12) * rowGap * 0.3);
      p->Sent = p->Inked = -1;
    }

  // Every raw motion in the order it is sent: a stroke's own motions by index, -1 for the
  // move to its starting point before the press.
  int* order = calloc((size_t)(total + strokes), sizeof *order);
  int orders = 0;
  for (int i = 0; i < total; ++i) {
    if (i % perStroke == 0) order[orders++] = -1;
    order[orders++] = i;
  }
  int sent = 0, raws = 0, seen = 0;
  long next = NowUs();
  const long endGrace = 600000;
  long lastSentAt = 0;
  int down = 0;
  for (;;) {
    const long now = NowUs();
    if (sent < total && now >= next) {
      const Motion* p = &m[sent];
      if (sent % perStroke == 0) {
        XTestFakeMotionEvent(drive, -1, p->X - step, p->Y, 0);
        XTestFakeButtonEvent(drive, 1, True, 0);
        down = 1;
      }
      XTestFakeMotionEvent(drive, -1, p->X, p->Y, 0);
      ++sent;
      if (sent % perStroke == 0) {
        XTestFakeButtonEvent(drive, 1, False, 0);
        down = 0;
      }
      XFlush(drive);
      next += delayUs;
      if (sent % perStroke == 0) next += 150000;  // a pause between strokes
      lastSentAt = now;
    }
    if (sent == total && now - lastSentAt > endGrace) break;
    while (XPending(watch)) {
      XEvent e;
      XNextEvent(watch, &e);
      if (e.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&e;
        for (int i = 0; i < total; ++i) {
          Motion* p = &m[i];
          if (p->Sent < 0 || p->Inked >= 0 || (long)d->timestamp < p->Sent) continue;
          if (p->X >= d->area.x && p->X < d->area.x + d->area.width && p->Y >= d->area.y &&
              p->Y < d->area.y + d->area.height)
            p->Inked = (long)d->timestamp;
        }
      } else if (e.type == GenericEvent && e.xcookie.extension == xiOpcode &&
                 XGetEventData(watch, &e.xcookie)) {
        if (e.xcookie.evtype == XI_RawMotion && raws < orders) {
          const XIRawEvent* r = e.xcookie.data;
          const int i = order[raws++];
          if (i >= 0) {
            m[i].Sent = (long)r->time;
            ++seen;
          }
        }
        XFreeEventData(watch, &e.xcookie);
      }
    }
    const long wait = sent < total ? (next - NowUs()) / 1000 : 20;
    struct pollfd pfd = {ConnectionNumber(watch), POLLIN, 0};
    poll(&pfd, 1, wait > 0 ? (int)wait : 0);
  }
  if (down) XTestFakeButtonEvent(drive, 1, False, 0);
  XFlush(drive);

  long* lat = calloc((size_t)total, sizeof *lat);
  int inked = 0;
  for (int i = 0; i < total; ++i)
    if (m[i].Sent >= 0 && m[i].Inked >= 0) lat[inked++] = m[i].Inked - m[i].Sent;
  qsort(lat, (size_t)inked, sizeof *lat, CompareLong);
  printf("motions=%d\nraw_seen=%d\ninked=%d\n", total, seen, inked);
  if (inked > 0) {
    printf("latency_ms_p50=%ld\nlatency_ms_p95=%ld\nlatency_ms_max=%ld\n", lat[inked / 2],
           lat[(inked * 95) / 100 < inked ? (inked * 95) / 100 : inked - 1], lat[inked - 1]);
  }
  free(lat);
  free(order);
  free(m);
  XCloseDisplay(drive);
  XCloseDisplay(watch);
  return 0;
}
