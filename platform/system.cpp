// The application object, the profile store, the program folder, GBK text, the single-copy
// lock and the local date.
#include "platform/system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/windows.h"

void CreateWakeObject();
std::vector<TWinHandle> TopLevelWindows();

namespace {
bool g_active = true;
std::string g_profileFile;
std::string g_programFolder;
}  // namespace

void StartPlatform() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "qolm";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  // Numbers in files and in what the user reads use the C locale.
  std::setlocale(LC_NUMERIC, "C");
  CreateWakeObject();
  // Qt's own dialogs and their buttons speak the program's language.
  static QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qtTexts);
  QFont ui(QStringLiteral("WenQuanYi Zen Hei"));
  ui.setPixelSize(12);
  QApplication::setFont(ui);
  QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState s) {
    NotifyApplicationActive(s == Qt::ApplicationActive);
  });
}

void NotifyApplicationActive(bool active) {
  if (active == g_active) return;
  g_active = active;
  for (TWinHandle w : TopLevelWindows()) {
    // Sent, not posted: a modal loop that drops what it does not handle still sees what the
    // frame posts in answer (the deactivation message).
    SendMsg(w, MsgActivate, active ? 1 : 0, 0);
    SendMsg(w, MsgActivateApp, active ? 1 : 0, 0);
  }
}
int IsApplicationActive() { return g_active ? 1 : 0; }

// ---- profile ----

static std::unique_ptr<QSettings> OpenProfile() {
  StartPlatform();
  if (!g_profileFile.empty())
    return std::make_unique<QSettings>(QString::fromStdString(g_profileFile), QSettings::IniFormat);
  QString app = QCoreApplication::applicationName();
  if (app.isEmpty()) app = QStringLiteral("qolm");
  return std::make_unique<QSettings>(QStringLiteral("Korvex"), app);
}

static QString ProfileKey(std::string_view section, std::string_view key) {
  return QString::fromUtf8(section.data(), static_cast<int>(section.size())) + QLatin1Char('/') +
         QString::fromUtf8(key.data(), static_cast<int>(key.size()));
}

int ProfileInt(std::string_view section, std::string_view key, int fallback) {
  auto s = OpenProfile();
  bool ok = false;
  int v = s->value(ProfileKey(section, key)).toInt(&ok);
  return ok ? v : fallback;
}

int WriteProfileInt(std::string_view section, std::string_view key, int value) {
  auto s = OpenProfile();
  s->setValue(ProfileKey(section, key), value);
  s->sync();
  return s->status() == QSettings::NoError ? 1 : 0;
}

std::string ProfileString(std::string_view section, std::string_view key, std::string_view fallback) {
  auto s = OpenProfile();
  QVariant v = s->value(ProfileKey(section, key));
  if (!v.isValid()) return std::string(fallback);
  return v.toString().toStdString();
}

int WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  auto s = OpenProfile();
  s->setValue(ProfileKey(section, key), QString::fromUtf8(value.data(), static_cast<int>(value.size())));
  s->sync();
  return s->status() == QSettings::NoError ? 1 : 0;
}

void SetProfileFile(std::string_view path) { g_profileFile = std::string(path); }

// ---- program folder ----

const std::string& ProgramFolder() {
  if (g_programFolder.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("./");
    std::size_t slash = exe.rfind('/');
    g_programFolder = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  }
  return g_programFolder;
}

void SetProgramFolder(std::string_view nativeFolder) {
  g_programFolder = std::string(nativeFolder);
  if (!g_programFolder.empty() && g_programFolder.back() != '/') g_programFolder += '/';
}

// ---- GBK ----

static std::string Convert(const char* to, const char* from, std::string_view in, bool* ok) {
  if (ok != nullptr) *ok = true;
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok != nullptr) *ok = false;
    return out;
  }
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or cut-off sequence: one '?' for its first byte, then go on.
      if (ok != nullptr) *ok = false;
      out += '?';
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

std::string GbkToUtf8(std::string_view gbk, bool* ok) { return Convert("UTF-8", "GBK", gbk, ok); }
std::string Utf8ToGbk(std::string_view utf8, bool* ok) { return Convert("GBK", "UTF-8", utf8, ok); }

// ---- single copy ----

namespace {

// A folder that only this user may write: owned by the user, no write bits for others.
bool IsPrivateFolder(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's own folder for the lock: the session's runtime folder, else the per-user one
// the system keeps, else the user's cache folder (made when missing). Empty when none is.
std::string UserLockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
    return runtime;
  const std::string run = "/run/user/" + std::to_string(::getuid());
  if (IsPrivateFolder(run)) return run;
  std::string cache;
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c != nullptr && *c == '/') cache = c;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') cache = std::string(home) + "/.cache";
  if (cache.empty()) return {};
  ::mkdir(cache.c_str(), 0700);
  return IsPrivateFolder(cache) ? cache : std::string();
}

}  // namespace

TSingleCopyLock::TSingleCopyLock(std::string_view name) {
  std::string safe;
  for (char c : name) safe += (c == '/' || c == '\\') ? '_' : c;
  std::string dir = UserLockFolder();
  // Without a folder of the user's own, the shared one with the user's number in the name.
  if (dir.empty()) safe += "-" + std::to_string(::getuid());
  path_ = (dir.empty() ? std::string("/tmp") : dir) + "/" + safe + ".lock";
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_uid != ::getuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

TSingleCopyLock::~TSingleCopyLock() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
  }
}

// ---- date ----

TLocalTime LocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  TLocalTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.weekday = tm.tm_wday;
  return d;
}

int OpenWebAddress(std::string_view url) {
  StartPlatform();
  const QUrl u(QString::fromUtf8(url.data(), static_cast<int>(url.size())), QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return 0;
  return QDesktopServices::openUrl(u) ? 1 : 0;
}
