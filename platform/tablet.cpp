// The tablet on Qt's tablet events. Qt gives the pen's position on the desktop area the
// tablet is mapped to; the tablet's own size comes from the Linux input device of the same
// name (its axis ranges and resolution, or the size udev recorded for it), so that a
// position on the tablet becomes a distance on the paper lying on it.
#include "platform/tablet.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/messages.h"
#include "platform/qt_bridge.h"

namespace {

struct TQueued {
  std::uint64_t serial = 0;
  TTabletPacket packet;
};

struct TContext {
  int id = 0;
  TWinHandle win = 0;
  TTabletInfo info;
  std::deque<TQueued> queue;
};

// Packets waiting beyond this many are dropped oldest first: a loop that stopped reading
// must not let the queue grow without bound.
constexpr std::size_t kQueueLimit = 4096;

std::optional<TTabletInfo> g_testTablet;
std::optional<TContext> g_context;
int g_lastContext = 0;
std::uint64_t g_serial = 0;

std::string ReadLine(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return line;
}

bool NamesMatch(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// The udev record's size in millimetres (ID_INPUT_WIDTH_MM, ID_INPUT_HEIGHT_MM).
bool UdevSize(int minor, double& width, double& height) {
  std::ifstream in("/run/udev/data/c13:" + std::to_string(minor));
  std::string line;
  width = height = 0;
  while (std::getline(in, line)) {
    if (line.rfind("E:ID_INPUT_WIDTH_MM=", 0) == 0) width = std::atof(line.c_str() + 20);
    if (line.rfind("E:ID_INPUT_HEIGHT_MM=", 0) == 0) height = std::atof(line.c_str() + 21);
  }
  return width > 0 && height > 0;
}

// The axes of the Linux input device of that name: its absolute axes when the device can be
// read (resolution in counts per millimetre, given per centimetre), else its recorded size
// as counts of 0.01 mm.
bool LinuxTabletAxes(const std::string& name, TTabletInfo& info) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/input", ec)) {
    const std::string node = entry.path().filename().string();
    if (node.rfind("event", 0) != 0) continue;
    const std::string devName = ReadLine(entry.path() / "device" / "name");
    if (!NamesMatch(devName, name)) continue;
    const int minor = 64 + std::atoi(node.c_str() + 5);
    const std::string dev = "/dev/input/" + node;
    const int fd = ::open(dev.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      input_absinfo ax{}, ay{};
      const bool ok = ::ioctl(fd, EVIOCGABS(ABS_X), &ax) == 0 && ::ioctl(fd, EVIOCGABS(ABS_Y), &ay) == 0;
      ::close(fd);
      if (ok && ax.resolution > 0 && ay.resolution > 0 && ax.maximum > ax.minimum && ay.maximum > ay.minimum) {
        info.x = TTabletAxis{ax.minimum, ax.maximum, ax.resolution * 10, 2};
        info.y = TTabletAxis{ay.minimum, ay.maximum, ay.resolution * 10, 2};
        return true;
      }
    }
    double w = 0, h = 0;
    if (UdevSize(minor, w, h)) {
      info.x = TTabletAxis{0, static_cast<std::int32_t>(std::lround(w * 100)), 1000, 2};
      info.y = TTabletAxis{0, static_cast<std::int32_t>(std::lround(h * 100)), 1000, 2};
      return true;
    }
  }
  return false;
}

bool IsTabletDevice(const QInputDevice* d) {
  using T = QInputDevice::DeviceType;
  return d != nullptr && (d->type() == T::Stylus || d->type() == T::Airbrush || d->type() == T::Puck);
}

bool MachineTablet(TTabletInfo& info) {
  for (const QInputDevice* d : QInputDevice::devices()) {
    if (!IsTabletDevice(d)) continue;
    info = TTabletInfo{};
    info.name = d->name().toStdString();
    if (LinuxTabletAxes(info.name, info)) return true;
  }
  return false;
}

// The button number of a Qt button: the tip 0, the barrel buttons 1 and 2, extra buttons on.
std::uint32_t ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::MiddleButton: return 1;
    case Qt::RightButton: return 2;
    default: break;
  }
  const auto bits = static_cast<std::uint32_t>(b);
  for (std::uint32_t n = 3; n < 32; ++n)
    if (bits == (1u << n)) return n;
  return 0;
}

void Queue(TContext& c, const TTabletPacket& packet) {
  if (c.queue.size() >= kQueueLimit) c.queue.pop_front();
  const std::uint64_t serial = ++g_serial;
  c.queue.push_back(TQueued{serial, packet});
  PostMsg(c.win, MsgTabletPacket, serial, c.id);
}

}  // namespace

std::int32_t TabletOutputExtent(const TTabletAxis& axis) {
  if (axis.resolution <= 0) return 0;
  const double counts = static_cast<double>(axis.max) - static_cast<double>(axis.min);
  const double perUnit = axis.unit == 1 ? 2540.0 : 1000.0;
  const double e = counts * perUnit / axis.resolution;
  return e > 0 && e < 2e9 ? static_cast<std::int32_t>(e) : 0;
}

int ReadTabletInfo(TTabletInfo& info) {
  if (g_testTablet) {
    info = *g_testTablet;
    return 1;
  }
  return MachineTablet(info) ? 1 : 0;
}

int TabletPresent() {
  TTabletInfo info;
  return ReadTabletInfo(info);
}

int OpenTabletContext(TWinHandle win) {
  TTabletInfo info;
  if (win == 0 || ReadTabletInfo(info) == 0) return 0;
  if (TabletOutputExtent(info.x) <= 0 || TabletOutputExtent(info.y) <= 0) return 0;
  g_context.reset();
  g_context = TContext{++g_lastContext, win, info, {}};
  return g_context->id;
}

void CloseTabletContext(int context) {
  if (g_context && g_context->id == context) g_context.reset();
}

int ReadTabletPackets(int context, TTabletPacket* out, int max) {
  if (!g_context || g_context->id != context || out == nullptr) return 0;
  int n = 0;
  auto& q = g_context->queue;
  while (n < max && !q.empty()) {
    out[n++] = q.front().packet;
    q.pop_front();
  }
  return n;
}

int ReadTabletPacket(int context, std::uint64_t serial, TTabletPacket& out) {
  if (!g_context || g_context->id != context) return 0;
  auto& q = g_context->queue;
  while (!q.empty() && q.front().serial < serial) q.pop_front();
  if (q.empty() || q.front().serial != serial) return 0;
  out = q.front().packet;
  q.pop_front();
  return 1;
}

void SetTabletForTesting(const TTabletInfo* info) {
  if (info != nullptr) g_testTablet = *info;
  else g_testTablet.reset();
}

int QueueTabletPacket(const TTabletPacket& packet) {
  if (!g_context) return 0;
  Queue(*g_context, packet);
  return 1;
}

bool TakeTabletEvent(TWinHandle win, QTabletEvent* e) {
  if (!g_context || g_context->win != win || e == nullptr) return false;
  // The pen's place on the desktop area the tablet is mapped to, as a fraction of it.
  QRectF area;
  if (const QPointingDevice* d = e->pointingDevice()) area = d->availableVirtualGeometry();
  if (area.isEmpty())
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->virtualGeometry();
  if (area.width() <= 0 || area.height() <= 0) return false;
  const QPointF g = e->globalPosition();
  const double u = std::clamp((g.x() - area.x()) / area.width(), 0.0, 1.0);
  const double v = std::clamp((g.y() - area.y()) / area.height(), 0.0, 1.0);
  TTabletPacket p;
  p.x = static_cast<std::int32_t>(std::lround(u * TabletOutputExtent(g_context->info.x)));
  p.y = static_cast<std::int32_t>(std::lround((1.0 - v) * TabletOutputExtent(g_context->info.y)));
  std::uint32_t change = 0;
  if (e->type() == QEvent::TabletPress) change = kTabletPressed;
  else if (e->type() == QEvent::TabletRelease) change = kTabletReleased;
  p.buttons = (change << 16) | (change != 0 ? ButtonNumber(e->button()) : 0u);
  Queue(*g_context, p);
  return true;
}
