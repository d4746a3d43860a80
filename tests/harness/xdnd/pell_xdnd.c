/* Drops files onto a point of an X display the way a file manager does,
 * through the XDND protocol, so that the program under the point receives a
 * real drop.
 *
 * Usage: pell_xdnd [-n window-name] [-t timeout-ms] X Y FILE...
 *   X, Y: the point, relative to the first window whose name contains
 *         window-name (the root window when -n is not given).
 *   FILE: absolute paths; they are sent as file:// URIs in this order.
 * Prints each step on stdout. Exit code: 0 when the target accepted and
 * finished the drop, 1 on a usage or display error, 2 when no XDND-aware
 * window is under the point, 3 when the target refused, 4 on a timeout.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display *g_display;
/* The protocol's atoms, interned once. */
static Atom g_aware, g_selection, g_enter, g_position, g_status, g_drop, g_finished, g_leave, g_copy, g_uriList,
    g_targets;

static long NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

/* Window whose name contains `name`, depth first from `w`. */
static Window FindByName(Window w, const char *name) {
  char *wm = NULL;
  if (XFetchName(g_display, w, &wm) && wm) {
    int hit = strstr(wm, name) != NULL;
    XFree(wm);
    if (hit) return w;
  }
  Window root, parent, *kids = NULL;
  unsigned n = 0;
  Window found = None;
  if (XQueryTree(g_display, w, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && found == None; ++i) found = FindByName(kids[i], name);
    if (kids) XFree(kids);
  }
  return found;
}

/* The XDND version a window announces, 0 when it is not XDND-aware. */
static int AwareVersion(Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int version = 0;
  if (XGetWindowProperty(g_display, w, g_aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_ATOM && count == 1 && data)
    version = (int)*(Atom *)data;
  if (data) XFree(data);
  return version;
}

/* The deepest XDND-aware window on the path from the root down to the
 * deepest mapped window under the root point. */
static Window FindTarget(Window root, int x, int y, int *version) {
  Window path[64];
  int depth = 0;
  Window w = root;
  while (w != None && depth < 64) {
    path[depth++] = w;
    int cx, cy;
    Window child = None;
    if (!XTranslateCoordinates(g_display, root, w, x, y, &cx, &cy, &child)) break;
    w = child;
  }
  for (int i = depth - 1; i > 0; --i) {
    int v = AwareVersion(path[i]);
    printf("window 0x%lx xdndaware=%d\n", path[i], v);
    if (v > 0) {
      *version = v;
      return path[i];
    }
  }
  return None;
}

static void Append(char **buf, size_t *len, size_t *cap, const char *s, size_t n) {
  if (*len + n + 1 > *cap) {
    *cap = (*len + n + 1) * 2;
    *buf = realloc(*buf, *cap);
    if (!*buf) exit(1);
  }
  memcpy(*buf + *len, s, n);
  *len += n;
  (*buf)[*len] = 0;
}

/* text/uri-list: one percent-encoded file URI a line, CR LF after each. */
static char *UriList(char **files, int count, size_t *len) {
  char *buf = NULL;
  size_t cap = 0;
  *len = 0;
  Append(&buf, len, &cap, "", 0);
  for (int i = 0; i < count; ++i) {
    Append(&buf, len, &cap, "file://", 7);
    for (const unsigned char *p = (const unsigned char *)files[i]; *p; ++p) {
      if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '/' || *p == '-' ||
          *p == '.' || *p == '_' || *p == '~') {
        Append(&buf, len, &cap, (const char *)p, 1);
      } else {
        char hex[4];
        snprintf(hex, sizeof hex, "%%%02X", *p);
        Append(&buf, len, &cap, hex, 3);
      }
    }
    Append(&buf, len, &cap, "\r\n", 2);
  }
  return buf;
}

static void SendClientMessage(Window target, Atom type, long l1, long l2, long l3, long l4, Window source) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.display = g_display;
  ev.xclient.window = target;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)source;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(g_display, target, False, NoEventMask, &ev);
  XFlush(g_display);
}

/* Answers a request for the selection's data: the URI list or the targets. */
static void AnswerRequest(const XSelectionRequestEvent *req, const char *data, size_t len) {
  XEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = req->display;
  reply.xselection.requestor = req->requestor;
  reply.xselection.selection = req->selection;
  reply.xselection.target = req->target;
  reply.xselection.time = req->time;
  /* Obsolete requestors leave the property out: the target serves then. */
  Atom property = req->property != None ? req->property : req->target;
  char *name = XGetAtomName(g_display, req->target);
  printf("selection request target=%s\n", name ? name : "?");
  if (name) XFree(name);
  if (req->target == g_uriList) {
    XChangeProperty(g_display, req->requestor, property, g_uriList, 8, PropModeReplace, (const unsigned char *)data,
                    (int)len);
    reply.xselection.property = property;
  } else if (req->target == g_targets) {
    Atom targets[2] = {g_targets, g_uriList};
    XChangeProperty(g_display, req->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)targets, 2);
    reply.xselection.property = property;
  } else {
    reply.xselection.property = None;
  }
  XSendEvent(g_display, req->requestor, False, NoEventMask, &reply);
  XFlush(g_display);
}

/* Waits for a client message of `type` from `target`, answering selection
 * requests meanwhile. Returns 0 on a timeout. */
static int WaitFor(Atom type, Window target, long deadline, const char *data, size_t len, XEvent *out) {
  for (;;) {
    while (XPending(g_display)) {
      XEvent ev;
      XNextEvent(g_display, &ev);
      if (ev.type == SelectionRequest) {
        AnswerRequest(&ev.xselectionrequest, data, len);
      } else if (ev.type == ClientMessage && ev.xclient.message_type == type &&
                 (Window)ev.xclient.data.l[0] == target) {
        *out = ev;
        return 1;
      }
    }
    long left = deadline - NowMs();
    if (left <= 0) return 0;
    struct pollfd pfd = {ConnectionNumber(g_display), POLLIN, 0};
    poll(&pfd, 1, (int)(left < 100 ? left : 100));
  }
}

int main(int argc, char **argv) {
  const char *name = NULL;
  long timeout = 5000;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i += 2) {
    if (i + 1 >= argc) break;
    if (strcmp(argv[i], "-n") == 0) {
      name = argv[i + 1];
    } else if (strcmp(argv[i], "-t") == 0) {
      timeout = strtol(argv[i + 1], NULL, 10);
    } else {
      break;
    }
  }
  if (argc - i < 3) {
    fprintf(stderr, "usage: pell_xdnd [-n window-name] [-t timeout-ms] X Y FILE...\n");
    return 1;
  }
  int px = atoi(argv[i]), py = atoi(argv[i + 1]);
  char **files = argv + i + 2;
  int count = argc - i - 2;

  g_display = XOpenDisplay(NULL);
  if (!g_display) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  Window root = DefaultRootWindow(g_display);
  g_aware = XInternAtom(g_display, "XdndAware", False);
  g_selection = XInternAtom(g_display, "XdndSelection", False);
  g_enter = XInternAtom(g_display, "XdndEnter", False);
  g_position = XInternAtom(g_display, "XdndPosition", False);
  g_status = XInternAtom(g_display, "XdndStatus", False);
  g_drop = XInternAtom(g_display, "XdndDrop", False);
  g_finished = XInternAtom(g_display, "XdndFinished", False);
  g_leave = XInternAtom(g_display, "XdndLeave", False);
  g_copy = XInternAtom(g_display, "XdndActionCopy", False);
  g_uriList = XInternAtom(g_display, "text/uri-list", False);
  g_targets = XInternAtom(g_display, "TARGETS", False);

  int rx = px, ry = py;
  if (name) {
    Window base = FindByName(root, name);
    if (base == None) {
      printf("no window named like \"%s\"\n", name);
      return 2;
    }
    Window child;
    XTranslateCoordinates(g_display, base, root, px, py, &rx, &ry, &child);
    printf("base 0x%lx\n", base);
  }
  printf("root point %d,%d\n", rx, ry);
  int version = 0;
  Window target = FindTarget(root, rx, ry, &version);
  if (target == None) {
    printf("no XDND-aware window under the point\n");
    return 2;
  }
  if (version > 5) version = 5;
  printf("target 0x%lx version %d\n", target, version);

  size_t len;
  char *data = UriList(files, count, &len);
  Window source = XCreateSimpleWindow(g_display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(g_display, g_selection, source, CurrentTime);
  if (XGetSelectionOwner(g_display, g_selection) != source) {
    fprintf(stderr, "cannot own XdndSelection\n");
    return 1;
  }
  long deadline = NowMs() + timeout;
  SendClientMessage(target, g_enter, (long)version << 24, (long)g_uriList, None, None, source);
  SendClientMessage(target, g_position, 0, ((long)rx << 16) | (ry & 0xFFFF), CurrentTime, (long)g_copy, source);
  printf("enter and position sent\n");

  XEvent ev;
  if (!WaitFor(g_status, target, deadline, data, len, &ev)) {
    printf("timeout waiting for XdndStatus\n");
    SendClientMessage(target, g_leave, 0, 0, 0, 0, source);
    return 4;
  }
  int accepted = (ev.xclient.data.l[1] & 1) != 0;
  printf("status accepted=%d\n", accepted);
  if (!accepted) {
    SendClientMessage(target, g_leave, 0, 0, 0, 0, source);
    return 3;
  }
  SendClientMessage(target, g_drop, 0, CurrentTime, 0, 0, source);
  printf("drop sent\n");
  if (!WaitFor(g_finished, target, deadline, data, len, &ev)) {
    printf("timeout waiting for XdndFinished\n");
    return 4;
  }
  int done = version < 5 || (ev.xclient.data.l[1] & 1) != 0;
  printf("finished accepted=%d\n", done);
  free(data);
  XCloseDisplay(g_display);
  return done ? 0 : 3;
}
