/* soak-driver: random input for a running ynkora-desktop, through XTest, for scripts/soak.sh.
 *
 *   soak-driver -p PID -t SECONDS [-s SEED] [-P FOLDER]
 *
 * Finds the program's overlay (override-redirect, "Ynkora Desktop", the size of the screen),
 * expands its toolbar (right top corner) and then, until the time is up, does at random:
 * strokes with every tool key held (and the stocked pens' digits), undo and redo from the
 * toolbar, erase-all, rectangle and lasso selections with moves, scaling and rotation, zoom
 * and pan, the mode key, the whiteboard, and opening pictures through the open dialog (three
 * BMP files of different sizes that it writes into FOLDER, given with -P). After every action it
 * waits until the program has handled its input (two _NET_WM_PING round trips); an answer that
 * takes over ten seconds counts as a stall.
 *
 * Measured:
 * - the input-to-screen delay: every ~10 s a stroke crosses a spot whose pixel is known; the
 *   time from the motion onto the spot until the screen there changes (root window pixels);
 * - lost mode-key presses: the key is held ~350 ms (the program samples it every 200 ms) and
 *   released; the overlay's input shape (whole window in the drawing modes, the ink and the
 *   toolbar in cursor mode) must change within three seconds.
 * Prints progress lines and, at the end, one line of key=value figures. Exits 0 when the time
 * was spent, 3 when the program went away, 2 when the set-up failed.
 * Build: cc -O2 -o soak-driver soak-driver.c -lXtst -lXext -lX11 -lm
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <ctype.h>
#include <math.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Window root, overlay;
static int screen_w, screen_h;
static long program_pid;
static Atom a_protocols, a_ping, a_net_name, a_utf8, a_net_pid;
static long ping_sent, ping_answered;
static unsigned long long rng_state;
static volatile sig_atomic_t stop_requested;

static struct {
  long actions, strokes, keyed_strokes, digits, undos, redos, erase_alls, selections, sel_edits;
  long zooms, pans, mode_presses, mode_lost, whiteboards, pictures, pictures_failed;
  long probes, probes_unchanged, stalls, message_boxes;
  double delay_max_ms, delay_sum_ms, ping_max_ms;
} st;

/* ---- time, randomness, output ---- */

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  struct timespec ts;
  ts.tv_sec = (time_t)(ms / 1000.0);
  ts.tv_nsec = (long)((ms - (double)ts.tv_sec * 1000.0) * 1e6);
  nanosleep(&ts, NULL);
}

static unsigned rnd(unsigned n) { /* xorshift64*, 0 .. n-1 */
  rng_state ^= rng_state >> 12;
  rng_state ^= rng_state << 25;
  rng_state ^= rng_state >> 27;
  return (unsigned)(((rng_state * 2685821657736338717ULL) >> 33) % n);
}

static int rnd_range(int lo, int hi) {
  return lo + (int)rnd((unsigned)(hi - lo + 1));
}

static void say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  printf("soak-driver: ");
  vprintf(fmt, ap);
  printf("\n");
  fflush(stdout);
  va_end(ap);
}

static int program_alive(void) {
  return kill((pid_t)program_pid, 0) == 0;
}

/* ---- windows ---- */

static int window_name_is(Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = NULL;
  int same = 0;
  if (XGetWindowProperty(dpy, w, a_net_name, 0, 256, False, a_utf8, &type, &format, &count, &rest,
                         &data) == Success &&
      data != NULL) {
    same = strlen(name) == count && memcmp(data, name, count) == 0;
    XFree(data);
    return same;
  }
  char* plain = NULL;
  if (XFetchName(dpy, w, &plain) && plain != NULL) {
    same = strcmp(plain, name) == 0;
    XFree(plain);
  }
  return same;
}

static long window_pid(Window w) {
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, a_net_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &rest,
                         &data) == Success &&
      data != NULL) {
    if (count == 1) pid = (long)*(unsigned long*)data;
    XFree(data);
  }
  return pid;
}

static int viewable(Window w, XWindowAttributes* a) {
  return XGetWindowAttributes(dpy, w, a) != 0 && a->map_state == IsViewable;
}

/* A viewable window of the program named NAME among the root's children and theirs (the
 * window manager's frames hold managed windows); the overlay itself when OVERLAY_ONLY. */
static Window find_window(const char* name, int overlay_only) {
  Window r, parent, *kids = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!viewable(kids[i], &a)) continue;
    if (overlay_only) {
      if (a.override_redirect && a.width == screen_w && a.height == screen_h &&
          window_pid(kids[i]) == program_pid && window_name_is(kids[i], name))
        found = kids[i];
      continue;
    }
    if (window_pid(kids[i]) == program_pid && window_name_is(kids[i], name) && kids[i] != overlay) {
      found = kids[i];
      continue;
    }
    Window r2, p2, *inner = NULL;
    unsigned m = 0;
    if (XQueryTree(dpy, kids[i], &r2, &p2, &inner, &m)) {
      for (unsigned j = 0; j < m && !found; ++j) {
        XWindowAttributes b;
        if (viewable(inner[j], &b) && window_pid(inner[j]) == program_pid &&
            window_name_is(inner[j], name))
          found = inner[j];
      }
      if (inner) XFree(inner);
    }
  }
  if (kids) XFree(kids);
  return found;
}

/* The overlay's input shape is the whole window (the drawing modes). */
static int input_whole(void) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, overlay, ShapeInput, &count, &ordering);
  int whole = count == 1 && rects[0].x == 0 && rects[0].y == 0 && rects[0].width == screen_w &&
              rects[0].height == screen_h;
  if (rects) XFree(rects);
  return whole;
}

static int input_contains(int x, int y) {
  int count = 0, ordering = 0, in = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, overlay, ShapeInput, &count, &ordering);
  for (int i = 0; i < count && !in; ++i)
    in = x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
         y < rects[i].y + rects[i].height;
  if (rects) XFree(rects);
  return in;
}

static unsigned long pixel(int x, int y) {
  XImage* img = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == NULL) return 0;
  unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

static int color_distance(unsigned long a, unsigned long b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int x = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
    d += x < 0 ? -x : x;
  }
  return d;
}

/* ---- waiting for the program ---- */

static void pump(void) {
  while (XPending(dpy) > 0) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == ClientMessage && ev.xclient.message_type == a_protocols &&
        (Atom)ev.xclient.data.l[0] == a_ping && (Window)ev.xclient.data.l[2] == overlay &&
        ev.xclient.data.l[1] > ping_answered)
      ping_answered = ev.xclient.data.l[1];
  }
}

/* Two ping round trips: the second answer comes from a later pass of the program's event loop
 * than the input sent before the call. False after ten seconds without an answer. */
static int sync_program(void) {
  const double start = now_ms();
  for (int round = 0; round < 2; ++round) {
    const long serial = ++ping_sent;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = overlay;
    ev.xclient.message_type = a_protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)a_ping;
    ev.xclient.data.l[1] = serial;
    ev.xclient.data.l[2] = (long)overlay;
    XSendEvent(dpy, overlay, False, NoEventMask, &ev);
    XFlush(dpy);
    while (pump(), ping_answered < serial) {
      if (now_ms() - start > 10000.0) {
        ++st.stalls;
        say("the program did not answer for 10 s");
        return 0;
      }
      sleep_ms(1);
    }
  }
  const double took = now_ms() - start;
  if (took > st.ping_max_ms) st.ping_max_ms = took;
  return 1;
}

/* ---- input ---- */

static KeyCode code_of(const char* keysym) {
  return XKeysymToKeycode(dpy, XStringToKeysym(keysym));
}

static void key(const char* keysym, int down) {
  const KeyCode c = code_of(keysym);
  if (c == 0) return;
  XTestFakeKeyEvent(dpy, c, down ? True : False, CurrentTime);
  XFlush(dpy);
}

static void tap(const char* keysym) {
  key(keysym, 1);
  XSync(dpy, False);
  sync_program();
  key(keysym, 0);
  XSync(dpy, False);
}

static void move(int x, int y) {
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XFlush(dpy);
}

static void button(int down) {
  XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
  XSync(dpy, False);
}

static void click(int x, int y) {
  move(x, y);
  button(1);
  sync_program();
  button(0);
  sync_program();
}

/* A drag through the points, a motion every millisecond about 4 pixels apart. */
static void drag(const int* xy, int n) {
  move(xy[0], xy[1]);
  button(1);
  sync_program();
  for (int i = 1; i < n; ++i) {
    const int x0 = xy[2 * i - 2], y0 = xy[2 * i - 1], x1 = xy[2 * i], y1 = xy[2 * i + 1];
    const int dx = abs(x1 - x0), dy = abs(y1 - y0);
    int steps = (dx > dy ? dx : dy) / 4;
    if (steps < 1) steps = 1;
    for (int s = 1; s <= steps; ++s) {
      move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps);
      sleep_ms(1);
    }
  }
  XSync(dpy, False);
  button(0);
}

static void release_all(void) {
  static const char* keys[] = {"a", "s", "d", "f", "x",     "z",       "c",     "v",
                               "q", "w", "e", "r", "space", "Shift_L", "Escape"};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) key(keys[i], 0);
  button(0);
  XSync(dpy, False);
}

/* ---- the overlay's places (toolbar in the right top corner, expanded) ---- */

static int item_x(int k) {
  return screen_w - 390 + 30 * (1 + k) + 15;
} /* ImgItem k */
static const int toolbar_y = 15;
static int right_cell_x(int from_right) {
  return screen_w - 15 - 30 * from_right;
}

/* Somewhere to draw: off the toolbar's row. */
static void random_point(int* x, int* y) {
  *x = rnd_range(60, screen_w - 60);
  *y = rnd_range(80, screen_h - 60);
}

/* ---- actions ---- */

/* What ran before a mode-key press, for the report of a lost one. */
static const char* last_action = "start";
static double last_picture_ms = -1.0;

static int mode_press(void) {
  const int before = input_whole();
  key("Escape", 1);
  sleep_ms(350);
  key("Escape", 0);
  XSync(dpy, False);
  ++st.mode_presses;
  const double start = now_ms();
  while (now_ms() - start < 3000.0) {
    if (input_whole() != before) return 1;
    sleep_ms(10);
  }
  ++st.mode_lost;
  say("mode key press %ld did not toggle (after %s; %.0f ms since the last picture opened)",
      st.mode_presses, last_action, last_picture_ms < 0 ? -1.0 : start - last_picture_ms);
  return 0;
}

static void ensure_drawing(void) {
  for (int i = 0; i < 3 && !input_whole(); ++i) mode_press();
}

static void ensure_toolbar_expanded(void) {
  /* In cursor mode only the toolbar and the ink take input: the inner end of the expanded
   * row tells whether it is expanded. */
  if (input_whole() || input_contains(screen_w - 380, toolbar_y)) return;
  click(right_cell_x(1), toolbar_y);
}

static void random_path(int* xy, int* n) {
  int x, y;
  random_point(&x, &y);
  const int kind = (int)rnd(3);
  const int len = rnd_range(60, 500);
  int count = 0;
  if (kind == 0) { /* a straight segment */
    xy[0] = x;
    xy[1] = y;
    xy[2] = x + rnd_range(-len, len);
    xy[3] = y + rnd_range(-len / 2, len / 2);
    count = 2;
  } else { /* a wave or a zigzag */
    const int pts = kind == 1 ? 24 : rnd_range(3, 8);
    for (int i = 0; i < pts; ++i) {
      xy[2 * i] = x + len * i / pts;
      xy[2 * i + 1] = y + (kind == 1 ? (int)(40.0 * sin(i * 0.7)) : rnd_range(-60, 60));
    }
    count = pts;
  }
  for (int i = 0; i < count; ++i) {
    if (xy[2 * i] < 40) xy[2 * i] = 40;
    if (xy[2 * i] > screen_w - 40) xy[2 * i] = screen_w - 40;
    if (xy[2 * i + 1] < 70) xy[2 * i + 1] = 70;
    if (xy[2 * i + 1] > screen_h - 40) xy[2 * i + 1] = screen_h - 40;
  }
  *n = count;
}

static void stroke(void) {
  static const char* tools[] = {NULL, "a", "s", "d", "f",       "x",         "z",
                                "c",  "v", "q", "w", "Shift_L", "x+Shift_L", "z+Shift_L"};
  ensure_drawing();
  const char* tool = tools[rnd(sizeof tools / sizeof tools[0])];
  char first[16] = "";
  int shifted = 0;
  if (tool != NULL) {
    snprintf(first, sizeof first, "%s", tool);
    char* plus = strchr(first, '+');
    if (plus != NULL) {
      *plus = 0;
      shifted = 1;
    }
    key(first, 1);
    if (shifted) key("Shift_L", 1);
    ++st.keyed_strokes;
  }
  int xy[64], n;
  random_path(xy, &n);
  drag(xy, n);
  if (tool != NULL) {
    sync_program();
    if (shifted) key("Shift_L", 0);
    key(first, 0);
  }
  ++st.strokes;
}

static void stocked_pen(void) {
  ensure_drawing();
  char digit[2] = {(char)('0' + rnd(10)), 0};
  tap(digit);
  ++st.digits;
}

static void undo_redo(void) {
  ensure_toolbar_expanded();
  const int undos = rnd_range(1, 4), redos = rnd_range(0, undos);
  for (int i = 0; i < undos; ++i) click(item_x(8), toolbar_y);
  for (int i = 0; i < redos; ++i) click(item_x(9), toolbar_y);
  st.undos += undos;
  st.redos += redos;
}

static void erase_all(void) {
  ensure_drawing();
  if (rnd(2)) {
    ensure_toolbar_expanded();
    click(item_x(6), toolbar_y);
  } else {
    tap("KP_Divide");
  }
  ++st.erase_alls;
}

/* Ink in a box, a rectangle or lasso selection around it, then moves, scaling and rotation
 * of the selection through its frame, and a press elsewhere that drops it. */
static void selection(void) {
  ensure_drawing();
  int x0, y0;
  random_point(&x0, &y0);
  if (x0 > screen_w - 400) x0 = screen_w - 400;
  if (y0 > screen_h - 300) y0 = screen_h - 300;
  const int w = rnd_range(80, 250), h = rnd_range(60, 150);
  const int zig[] = {x0, y0, x0 + w / 3, y0 + h, x0 + 2 * w / 3, y0, x0 + w, y0 + h};
  key("a", 1);
  drag(zig, 4);
  sync_program();
  key("a", 0);

  const int lasso = (int)rnd(2);
  key(lasso ? "e" : "r", 1);
  if (lasso) {
    const int ring[] = {x0 - 30,     y0 - 30, x0 + w + 30, y0 - 30, x0 + w + 30,
                        y0 + h + 30, x0 - 30, y0 + h + 30, x0 - 30, y0 - 25};
    drag(ring, 5);
  } else {
    const int box[] = {x0 - 30, y0 - 30, x0 + w + 30, y0 + h + 30};
    drag(box, 2);
  }
  sync_program();
  key(lasso ? "e" : "r", 0);
  ++st.selections;

  const int edits = rnd_range(1, 3);
  int cx = x0 + w / 2, cy = y0 + h / 2;
  for (int i = 0; i < edits; ++i) {
    const int what = (int)rnd(3);
    if (what == 0) { /* move from the inside */
      const int dx = rnd_range(-120, 120), dy = rnd_range(-80, 80);
      const int path[] = {cx, cy, cx + dx, cy + dy};
      drag(path, 2);
      cx += dx;
      cy += dy;
    } else if (what == 1) { /* rotate from beyond a corner */
      const int px = cx + w / 2 + 10, py = cy + h / 2 + 10;
      const int path[] = {px, py, px - rnd_range(20, 80), py + rnd_range(20, 80)};
      drag(path, 2);
    } else { /* scale from just outside the right edge */
      const int px = cx + w / 2 + 5;
      const int path[] = {px, cy, px + rnd_range(-60, 100), cy};
      drag(path, 2);
    }
    sync_program();
    ++st.sel_edits;
  }
  int x, y;
  random_point(&x, &y);
  click(x, y);
}

static void zoom(void) {
  static const char* keys[] = {"KP_Add", "KP_Add", "KP_Subtract", "KP_Multiply"};
  ensure_drawing();
  const int n = rnd_range(1, 4);
  for (int i = 0; i < n; ++i) tap(keys[rnd(4)]);
  st.zooms += n;
}

static void pan(void) {
  ensure_drawing();
  int x, y;
  random_point(&x, &y);
  const int path[] = {x, y, x + rnd_range(-200, 200), y + rnd_range(-150, 150)};
  key("space", 1);
  drag(path, 2);
  sync_program();
  key("space", 0);
  ++st.pans;
}

static void whiteboard(void) {
  ensure_toolbar_expanded();
  click(item_x(7), toolbar_y);
  ++st.whiteboards;
}

static void type_text(const char* text) {
  for (const char* p = text; *p; ++p) {
    char name[2] = {*p, 0};
    const char* sym = name;
    int shift = isupper((unsigned char)*p);
    if (*p == '/')
      sym = "slash";
    else if (*p == '.')
      sym = "period";
    else if (*p == '-')
      sym = "minus";
    else if (*p == '_') {
      sym = "minus";
      shift = 1;
    }
    if (shift) key("Shift_L", 1);
    key(sym, 1);
    key(sym, 0);
    if (shift) key("Shift_L", 0);
    XSync(dpy, False);
    sleep_ms(5);
  }
}

static Window focus_window(void) {
  Window f = 0;
  int revert;
  XGetInputFocus(dpy, &f, &revert);
  return f;
}

static int wait_gone(Window w, double ms) {
  const double start = now_ms();
  XWindowAttributes a;
  while (now_ms() - start < ms) {
    XSync(dpy, False);
    if (!viewable(w, &a)) return 1;
    sleep_ms(20);
  }
  return 0;
}

/* The menu's open command, the file name typed into the dialog, Return. */
static void picture(const char* path) {
  ++st.pictures;
  click(right_cell_x(0), toolbar_y);
  /* The menu panel (670 x 180) opens left of the toolbar (390 px wide, at the top), 6 px
     away, top-aligned with it; cell 9 opens. */
  const int px = screen_w - 390 - 6 - 670, py = 0;
  sleep_ms(300);
  click(px + 20 + (9 % 9) * 70 + 35, py + 20 + (9 / 9) * 70 + 35);
  Window dialog = 0;
  const double start = now_ms();
  while (dialog == 0 && now_ms() - start < 10000.0) {
    dialog = find_window("Open", 0);
    if (!dialog) sleep_ms(50);
  }
  if (!dialog) {
    ++st.pictures_failed;
    say("no open dialog");
    tap("Escape");
    return;
  }
  const double wait = now_ms();
  while (focus_window() != dialog && now_ms() - wait < 5000.0) sleep_ms(20);
  type_text(path);
  sleep_ms(700);
  tap("Return");
  if (!wait_gone(dialog, 10000.0)) {
    ++st.pictures_failed;
    say("the open dialog stayed");
    tap("Escape");
    wait_gone(dialog, 5000.0);
    return;
  }
  const double shown = now_ms();
  while (!input_whole() && now_ms() - shown < 5000.0) sleep_ms(20);
  if (!input_whole()) {
    ++st.pictures_failed;
    say("no picture mode after the dialog");
  }
}

/* A stroke across a spot whose pixel is known; the delay until the screen there changes. */
static void probe(void) {
  ensure_drawing();
  int x, y;
  random_point(&x, &y);
  if (x < 100) x = 100;
  /* A dot first: a press on the surface gives the overlay the keyboard for the digit. */
  click(x - 80, y);
  const unsigned long before = pixel(x, y);
  /* Stocked pen 1 is near black, 2 red: the one farther from what is there. */
  tap(color_distance(before, 0x121212) > color_distance(before, 0xFF2D11) ? "1" : "2");
  key("a", 1);
  move(x - 40, y);
  button(1);
  sync_program();
  for (int i = 39; i > 0; --i) {
    move(x - i, y);
    sleep_ms(1);
  }
  move(x, y);
  XSync(dpy, False);
  const double t0 = now_ms();
  double delay = -1;
  while (now_ms() - t0 < 3000.0) {
    if (color_distance(pixel(x, y), before) > 60) {
      delay = now_ms() - t0;
      break;
    }
    sleep_ms(0.5);
  }
  for (int i = 1; i <= 40; ++i) {
    move(x + i, y);
    sleep_ms(1);
  }
  button(0);
  sync_program();
  key("a", 0);
  ++st.probes;
  if (delay < 0) {
    ++st.probes_unchanged;
    return;
  }
  st.delay_sum_ms += delay;
  if (delay > st.delay_max_ms) st.delay_max_ms = delay;
}

/* A 24-bit BMP of W x H with a gradient; 0 when it cannot be written. */
static int write_bmp(const char* path, int w, int h, int hue) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return 0;
  const int row = (w * 3 + 3) & ~3;
  const unsigned size = 54u + (unsigned)row * (unsigned)h;
  unsigned char head[54];
  memset(head, 0, sizeof head);
  head[0] = 'B';
  head[1] = 'M';
  const unsigned fields[][2] = {{2, size},         {10, 54},
                                {14, 40},          {18, (unsigned)w},
                                {22, (unsigned)h}, {34, (unsigned)row * (unsigned)h}};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
    for (int b = 0; b < 4; ++b)
      head[fields[i][0] + (unsigned)b] = (unsigned char)(fields[i][1] >> (8 * b));
  head[26] = 1;  /* planes */
  head[28] = 24; /* bits a pixel */
  int ok = fwrite(head, 1, sizeof head, f) == sizeof head;
  unsigned char* line = calloc(1, (size_t)row);
  for (int y = 0; y < h && ok && line != NULL; ++y) {
    for (int x = 0; x < w; ++x) {
      line[3 * x] = (unsigned char)(x * 255 / w);
      line[3 * x + 1] = (unsigned char)(y * 255 / h);
      line[3 * x + 2] = (unsigned char)hue;
    }
    ok = fwrite(line, 1, (size_t)row, f) == (size_t)row;
  }
  free(line);
  return fclose(f) == 0 && ok && line != NULL;
}

/* A message box of the program (an error or a notice) would take the input meant for the
 * overlay: counted, reported and closed. */
static void close_message_box(void) {
  const Window box = find_window("Ynkora Desktop", 0);
  if (box == 0) return;
  ++st.message_boxes;
  say("a message box of the program came up; closed with Return");
  XSetInputFocus(dpy, box, RevertToParent, CurrentTime);
  sync_program();
  tap("Return");
  wait_gone(box, 5000.0);
}

/* Windows come and go between a listing and a query of them: such errors are expected. */
static int ignore_x_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static void on_signal(int sig) {
  (void)sig;
  stop_requested = 1;
}

static void summary(const char* result) {
  printf(
      "soak-driver: result=%s actions=%ld strokes=%ld keyed_strokes=%ld digits=%ld undos=%ld "
      "redos=%ld erase_alls=%ld selections=%ld selection_edits=%ld zooms=%ld pans=%ld "
      "whiteboards=%ld pictures=%ld pictures_failed=%ld mode_presses=%ld mode_lost=%ld "
      "probes=%ld probes_unchanged=%ld delay_max_ms=%.1f delay_mean_ms=%.1f "
      "sync_max_ms=%.1f stalls=%ld message_boxes=%ld\n",
      result, st.actions, st.strokes, st.keyed_strokes, st.digits, st.undos, st.redos,
      st.erase_alls, st.selections, st.sel_edits, st.zooms, st.pans, st.whiteboards, st.pictures,
      st.pictures_failed, st.mode_presses, st.mode_lost, st.probes, st.probes_unchanged,
      st.delay_max_ms,
      st.probes > st.probes_unchanged ? st.delay_sum_ms / (double)(st.probes - st.probes_unchanged)
                                      : 0.0,
      st.ping_max_ms, st.stalls, st.message_boxes);
  fflush(stdout);
}

int main(int argc, char** argv) {
  double seconds = 60;
  unsigned long long seed = (unsigned long long)time(NULL);
  const char* picture_folder = NULL;
  static char pictures[3][4096];
  int picture_count = 0;
  int opt;
  while ((opt = getopt(argc, argv, "p:t:s:P:")) != -1) {
    switch (opt) {
      case 'p':
        program_pid = strtol(optarg, NULL, 10);
        break;
      case 't':
        seconds = strtod(optarg, NULL);
        break;
      case 's':
        seed = strtoull(optarg, NULL, 10);
        break;
      case 'P':
        picture_folder = optarg;
        break;
      default:
        fprintf(stderr, "usage: %s -p PID -t SECONDS [-s SEED] [-P FOLDER]\n", argv[0]);
        return 2;
    }
  }
  if (program_pid <= 0) {
    fprintf(stderr, "soak-driver: -p PID is required\n");
    return 2;
  }
  if (picture_folder != NULL) {
    static const int sizes[3][2] = {{640, 360}, {1920, 1080}, {3000, 2000}};
    for (int i = 0; i < 3; ++i) {
      snprintf(pictures[i], sizeof pictures[i], "%s/picture%d.bmp", picture_folder, i);
      if (!write_bmp(pictures[i], sizes[i][0], sizes[i][1], 60 * i)) {
        fprintf(stderr, "soak-driver: cannot write %s\n", pictures[i]);
        return 2;
      }
    }
    picture_count = 3;
  }
  rng_state = seed * 0x9E3779B97F4A7C15ULL + 1;
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);

  dpy = XOpenDisplay(NULL);
  if (dpy == NULL) {
    fprintf(stderr, "soak-driver: no X display\n");
    return 2;
  }
  int ev, err, major, minor;
  if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
    fprintf(stderr, "soak-driver: no XTest\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  root = DefaultRootWindow(dpy);
  screen_w = DisplayWidth(dpy, DefaultScreen(dpy));
  screen_h = DisplayHeight(dpy, DefaultScreen(dpy));
  a_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  a_ping = XInternAtom(dpy, "_NET_WM_PING", False);
  a_net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  a_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  a_net_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  /* Qt answers pings on the root window. */
  XSelectInput(dpy, root, StructureNotifyMask);
  /* Held keys must not repeat: a repeat would reach whatever the first press opened. */
  XAutoRepeatOff(dpy);

  const double start = now_ms();
  while (overlay == 0 && now_ms() - start < 30000.0 && program_alive()) {
    overlay = find_window("Ynkora Desktop", 1);
    if (!overlay) sleep_ms(100);
  }
  if (overlay == 0) {
    fprintf(stderr, "soak-driver: no overlay of the program appeared\n");
    return 2;
  }
  say("seed=%llu overlay=0x%lx screen=%dx%d", seed, overlay, screen_w, screen_h);
  /* Cursor mode at start: the toolbar is the only thing taking input. */
  const double shaped = now_ms();
  while (input_whole() && now_ms() - shaped < 10000.0) sleep_ms(50);
  ensure_toolbar_expanded();

  double next_probe = now_ms() + 2000.0;
  double next_picture = now_ms() + 20000.0;
  double next_report = now_ms() + 60000.0;
  const double end = start + seconds * 1000.0;
  int next = 0;
  while (now_ms() < end && !stop_requested) {
    if (!program_alive()) {
      release_all();
      say("the program is gone");
      summary("program-gone");
      return 3;
    }
    const double t = now_ms();
    const char* action;
    if (t >= next_probe) {
      action = "a probe";
      probe();
      next_probe = now_ms() + 10000.0;
    } else if (picture_count > 0 && t >= next_picture) {
      action = "a picture";
      picture(pictures[next++ % picture_count]);
      last_picture_ms = now_ms();
      next_picture = now_ms() + 90000.0;
    } else {
      const unsigned r = rnd(100);
      if (r < 40) {
        action = "a stroke";
        stroke();
      } else if (r < 46) {
        action = "a stocked pen";
        stocked_pen();
      } else if (r < 56) {
        action = "undo or redo";
        undo_redo();
      } else if (r < 58) {
        action = "erase-all";
        erase_all();
      } else if (r < 68) {
        action = "a selection";
        selection();
      } else if (r < 76) {
        action = "zoom";
        zoom();
      } else if (r < 80) {
        action = "a pan";
        pan();
      } else if (r < 93) {
        action = "a mode-key press";
        mode_press();
      } else {
        action = "the whiteboard";
        whiteboard();
      }
    }
    last_action = action;
    ++st.actions;
    sync_program();
    close_message_box();
    if (now_ms() >= next_report) {
      say("%.0f s: %ld actions, %ld strokes, longest delay %.1f ms, %ld of %ld mode presses lost",
          (now_ms() - start) / 1000.0, st.actions, st.strokes, st.delay_max_ms, st.mode_lost,
          st.mode_presses);
      next_report += 60000.0;
    }
  }
  release_all();
  summary(program_alive() ? "ok" : "program-gone");
  return program_alive() ? 0 : 3;
}
