// A paced pointer stroke through a virtual pointer of its own: press, one absolute motion per
// period on a fixed clock (a late motion does not push back the ones after it), release. The
// command driver of the harness answers every command through a FIFO and a round trip, which
// holds it to about 750 motions a second.
//   stroke_driver X0 Y0 MOTIONS PERIOD_US
// Motion i (1..MOTIONS) goes to X0 + i, Y0 - 8 for odd i and Y0 + 8 for even i. Prints the
// motions sent and the seconds they took, as key=value lines.
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;
static struct zxdg_output_manager_v1* xdg_outputs;
static struct wl_output* outputs[8];
static int output_count;
static int layout_w, layout_h;

static void xo_pos(void* d, struct zxdg_output_v1* x, int32_t px, int32_t py) {
  (void)d;
  (void)x;
  (void)px;
  (void)py;
}
static void xo_size(void* d, struct zxdg_output_v1* x, int32_t w, int32_t h) {
  (void)d;
  (void)x;
  // Outputs sit side by side from left to right in the harness.
  layout_w += w;
  if (h > layout_h) layout_h = h;
}
static void xo_done(void* d, struct zxdg_output_v1* x) {
  (void)d;
  (void)x;
}
static void xo_name(void* d, struct zxdg_output_v1* x, const char* n) {
  (void)d;
  (void)x;
  (void)n;
}
static const struct zxdg_output_v1_listener xo_listener = {
    .logical_position = xo_pos,
    .logical_size = xo_size,
    .done = xo_done,
    .name = xo_name,
    .description = xo_name,
};

static void global(void* d, struct wl_registry* r, uint32_t name, const char* iface, uint32_t v) {
  (void)d;
  (void)v;
  if (!strcmp(iface, wl_seat_interface.name) && !seat)
    seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
  else if (!strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name))
    manager = wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (!strcmp(iface, zxdg_output_manager_v1_interface.name))
    xdg_outputs = wl_registry_bind(r, name, &zxdg_output_manager_v1_interface, 2);
  else if (!strcmp(iface, wl_output_interface.name) && output_count < 8)
    outputs[output_count++] = wl_registry_bind(r, name, &wl_output_interface, 1);
}
static void global_remove(void* d, struct wl_registry* r, uint32_t name) {
  (void)d;
  (void)r;
  (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void at(struct timespec* t, long add_ns) {
  t->tv_nsec += add_ns;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    t->tv_sec++;
  }
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: stroke_driver X0 Y0 MOTIONS PERIOD_US\n");
    return 2;
  }
  const int x0 = atoi(argv[1]), y0 = atoi(argv[2]), n = atoi(argv[3]);
  const long period_ns = atol(argv[4]) * 1000L;
  struct wl_display* dpy = wl_display_connect(NULL);
  if (!dpy) {
    fprintf(stderr, "stroke_driver: no Wayland display\n");
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(dpy), &registry_listener, NULL);
  wl_display_roundtrip(dpy);
  if (!seat || !manager || !xdg_outputs || !output_count) {
    fprintf(stderr, "stroke_driver: the compositor lacks a seat, outputs or virtual pointers\n");
    return 1;
  }
  for (int i = 0; i < output_count; i++) {
    struct zxdg_output_v1* x = zxdg_output_manager_v1_get_xdg_output(xdg_outputs, outputs[i]);
    zxdg_output_v1_add_listener(x, &xo_listener, NULL);
  }
  wl_display_roundtrip(dpy);
  if (layout_w <= 0 || layout_h <= 0) {
    fprintf(stderr, "stroke_driver: no output size\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* vp =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  const uint32_t w = (uint32_t)layout_w, h = (uint32_t)layout_h;
  zwlr_virtual_pointer_v1_motion_absolute(vp, now_ms(), (uint32_t)x0, (uint32_t)y0, w, h);
  zwlr_virtual_pointer_v1_frame(vp);
  wl_display_roundtrip(dpy);
  zwlr_virtual_pointer_v1_button(vp, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  zwlr_virtual_pointer_v1_frame(vp);
  wl_display_roundtrip(dpy);

  struct timespec next, t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  next = t0;
  for (int i = 1; i <= n; i++) {
    at(&next, period_ns);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    const uint32_t x = (uint32_t)(x0 + i), y = (uint32_t)(i % 2 ? y0 - 8 : y0 + 8);
    zwlr_virtual_pointer_v1_motion_absolute(vp, now_ms(), x, y, w, h);
    zwlr_virtual_pointer_v1_frame(vp);
    if (wl_display_flush(dpy) < 0) {
      fprintf(stderr, "stroke_driver: lost the compositor\n");
      return 1;
    }
  }
  wl_display_roundtrip(dpy);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  zwlr_virtual_pointer_v1_button(vp, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(vp);
  zwlr_virtual_pointer_v1_destroy(vp);
  wl_display_roundtrip(dpy);
  printf("motions=%d\n", n);
  printf("inject_s=%.3f\n", (double)(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9);
  wl_display_disconnect(dpy);
  return 0;
}
