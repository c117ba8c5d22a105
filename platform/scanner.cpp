#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/dialogs.h"

namespace {

// Largest image the service takes from a device (a colour A3 page at 600 dpi fits).
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 30;

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The source-choice list of SANE's devices, by maker and model.
constexpr int kSourceList = 1000;
const TControlTemplate kSourceControls[] = {
    {kSourceList, CtlListBox, "", {10, 10, 290, 150}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {130, 160, 200, 186}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {210, 160, 290, 186}, CtlStyleTabStop},
};
const TDialogTemplate kSourceTemplate{0, "选择扫描仪", {300, 196}, kSourceControls};

class CSourceChoice : public TDialog {
 public:
  explicit CSourceChoice(std::vector<std::string> names) : TDialog(kSourceTemplate), names_(std::move(names)) {}
  int OnInitDialog() override {
    for (const std::string& n : names_) AddItem(kSourceList, n);
    SetSelection(kSourceList, 0);
    return 1;
  }
  void OnOK() override {
    chosen = Selection(kSourceList);
    EndDialog(kIdOk);
  }
  int chosen = -1;

 private:
  std::vector<std::string> names_;
};

// The source's own settings window: the scan mode and the resolution. Where the options
// leave the device's own resolution (0), the window shows the device's (deviceDpi, 0 when it
// tells none), and that value left as it stands keeps the options at 0.
constexpr int kSettingsMode = 1001;
constexpr int kSettingsResolution = 1002;
const TControlTemplate kSettingsControls[] = {
    {-1, CtlStatic, "扫描方式", {10, 14, 80, 32}},
    {kSettingsMode, CtlComboBox, "", {84, 10, 200, 34}, CtlStyleTabStop},
    {-2, CtlStatic, "分辨率(dpi)", {10, 46, 80, 64}},
    {kSettingsResolution, CtlEdit, "", {84, 42, 200, 64}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "扫描", {40, 76, 110, 102}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {120, 76, 200, 102}, CtlStyleTabStop},
};
const TDialogTemplate kSettingsTemplate{0, "扫描设置", {210, 112}, kSettingsControls};

class CScanSettings : public TDialog {
 public:
  CScanSettings(TScanOptions& options, int deviceDpi)
      : TDialog(kSettingsTemplate), options_(options), shown_(options.resolution > 0 ? options.resolution : deviceDpi) {}
  int OnInitDialog() override {
    for (const char* m : {"黑白", "灰度", "彩色"}) AddItem(kSettingsMode, m);
    SetSelection(kSettingsMode, std::clamp(options_.mode, 0, 2));
    SetItemInt(kSettingsResolution, shown_);
    return 1;
  }
  void OnOK() override {
    const int mode = Selection(kSettingsMode);
    if (mode >= 0) options_.mode = mode;
    const double dpi = ItemNumber(kSettingsResolution);
    const int typed = dpi >= 1 && dpi <= 9600 ? static_cast<int>(dpi) : 0;
    if (options_.resolution > 0 || typed != shown_) options_.resolution = typed;
    EndDialog(kIdOk);
  }

 private:
  TScanOptions& options_;
  int shown_;
};

// A packed bitmap of the scanned samples: 1-bit line art with a white-black palette, 8-bit
// grey with a grey ramp, or 24-bit colour; rows bottom-up, padded to 32 bits.
class TDibBuilder {
 public:
  // dpiX and dpiY go into the header as pixels per metre (0 when the device told none).
  TDibBuilder(int width, int height, int bits, int dpiX, int dpiY) : width_(width), height_(height), bits_(bits) {
    const std::size_t colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    stride_ = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    offset_ = 40 + 4 * colours;
    dib_.assign(offset_ + stride_ * static_cast<std::size_t>(height), 0);
    PutU32(dib_, 0, 40);
    PutU32(dib_, 4, static_cast<std::uint32_t>(width));
    PutU32(dib_, 8, static_cast<std::uint32_t>(height));
    PutU16(dib_, 12, 1);
    PutU16(dib_, 14, static_cast<std::uint32_t>(bits));
    PutU32(dib_, 20, static_cast<std::uint32_t>(stride_ * static_cast<std::size_t>(height)));
    auto ppm = [](int dpi) { return static_cast<std::uint32_t>(std::lround(std::max(dpi, 0) * 10000.0 / 254.0)); };
    PutU32(dib_, 24, ppm(dpiX));
    PutU32(dib_, 28, ppm(dpiY));
    PutU32(dib_, 32, static_cast<std::uint32_t>(colours));
    if (bits == 1) {
      PutU32(dib_, 40, 0xFFFFFF);   // 0 white
      PutU32(dib_, 44, 0x000000);   // 1 black, as line art sends it
    } else if (bits == 8) {
      for (std::uint32_t i = 0; i < 256; ++i) PutU32(dib_, 40 + 4 * i, i | (i << 8) | (i << 16));
    }
  }
  std::uint8_t* Row(int y) { return dib_.data() + offset_ + stride_ * static_cast<std::size_t>(height_ - 1 - y); }
  std::vector<std::uint8_t> Take() { return std::move(dib_); }
  int bits() const { return bits_; }
  int width() const { return width_; }

 private:
  int width_, height_, bits_;
  std::size_t stride_ = 0, offset_ = 0;
  std::vector<std::uint8_t> dib_;
};

// Sample i (0..) of a row of SANE data of this depth, scaled to 8 bits.
std::uint8_t Sample8(std::span<const std::uint8_t> row, int depth, std::size_t i) {
  switch (depth) {
    case 1: return (row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;   // line art: 1 is black
    case 8: return row[i];
    default: {
      std::uint16_t v;
      std::memcpy(&v, row.data() + 2 * i, 2);   // host order
      return static_cast<std::uint8_t>(v >> 8);
    }
  }
}

class TSaneService : public TScanService {
 public:
  ~TSaneService() override { Unload(); }

  int Load() override { return 1; }
  void Unload() override {
    CloseManager();
  }

  int OpenManager(TWinHandle) override {
    if (initialised_) return ScanRcSuccess;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return Fail(1);
    initialised_ = true;
    return ScanRcSuccess;
  }
  int CloseManager() override {
    CloseSource();
    if (initialised_) sane_exit();
    initialised_ = false;
    return ScanRcSuccess;
  }

  int SelectSource(bool askUser, std::string& name) override {
    if (!initialised_) return Fail(1);
    std::vector<std::string> labels;
    std::vector<std::string> names = Devices(&labels);
    if (names.empty()) return Fail(3);   // no source
    int index = 0;
    if (askUser) {
      CSourceChoice dlg(labels);
      if (dlg.DoModal() != kIdOk || dlg.chosen < 0) return ScanRcCancel;
      index = dlg.chosen;
    }
    name = names[static_cast<std::size_t>(index)];
    chosen_ = name;
    return ScanRcSuccess;
  }

  int OpenSource() override {
    if (!initialised_) return Fail(1);
    if (handle_ != nullptr) return ScanRcSuccess;
    std::string name = chosen_;
    if (name.empty()) {
      std::vector<std::string> names = Devices();
      if (names.empty()) return Fail(3);
      name = names.front();
    }
    if (sane_open(name.c_str(), &handle_) != SANE_STATUS_GOOD) {
      handle_ = nullptr;
      return Fail(3);
    }
    return ScanRcSuccess;
  }
  int CloseSource() override {
    DisableSource();
    if (handle_ != nullptr) sane_close(handle_);
    handle_ = nullptr;
    return ScanRcSuccess;
  }

  int SetTransferMode(int mode) override { return mode == 0 ? ScanRcSuccess : Fail(6); }

  // With its user interface the source first asks for its settings; cancelling them
  // asks the link to close the source.
  int EnableSource(bool showUI, TWinHandle parent) override {
    if (handle_ == nullptr) return Fail(1);
    enabled_ = true;
    parent_ = parent;
    closeRequested_ = false;
    pending_ = 1;
    if (showUI) {
      int dpiX = 0, dpiY = 0;
      Resolutions(dpiX, dpiY);
      CScanSettings settings(ScanOptions(), dpiX);
      if (settings.DoModal() != kIdOk) {
        pending_ = 0;
        closeRequested_ = true;
      }
    }
    PostMsg(parent, MsgScanEvent);
    return ScanRcSuccess;
  }
  int DisableSource() override {
    enabled_ = false;
    pending_ = 0;
    return ScanRcSuccess;
  }

  int ProcessEvent(const TMsg& msg, int& event) override {
    event = ScanEventNone;
    if (msg.id != MsgScanEvent || msg.win != parent_ || !enabled_) return ScanRcNotSourceEvent;
    if (closeRequested_) event = ScanEventCloseRequest;
    else if (pending_ > 0) event = ScanEventTransferReady;
    closeRequested_ = false;
    return ScanRcSourceEvent;
  }

  int TransferNative(std::vector<std::uint8_t>& dib) override {
    dib.clear();
    if (handle_ == nullptr) return Fail(1);
    ApplyOptions();
    const SANE_Status started = sane_start(handle_);
    if (started == SANE_STATUS_CANCELLED || started == SANE_STATUS_NO_DOCS) {
      sane_cancel(handle_);
      return ScanRcCancel;
    }
    if (started != SANE_STATUS_GOOD) {
      sane_cancel(handle_);
      return Fail(1);
    }
    const int rc = ReadImage(dib);
    sane_cancel(handle_);
    return rc;
  }

  int EndTransfer(int& pending) override {
    if (pending_ > 0) --pending_;
    pending = pending_;
    return ScanRcSuccess;
  }
  int ResetTransfers() override {
    pending_ = 0;
    return ScanRcSuccess;
  }
  int ConditionCode() override { return condition_; }

 private:
  int Fail(int condition) {
    condition_ = condition;
    return ScanRcFailure;
  }

  std::vector<std::string> Devices(std::vector<std::string>* labels = nullptr) {
    const SANE_Device** list = nullptr;
    std::vector<std::string> names;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return names;
    for (int i = 0; list[i] != nullptr; ++i) {
      if (list[i]->name == nullptr) continue;
      names.emplace_back(list[i]->name);
      if (labels != nullptr) labels->push_back(DeviceLabel(*list[i], *labels));
    }
    return names;
  }
  // What the user reads for a device: its maker and model ("Canon LiDE 300"), not the
  // backend's code name ("pixma:04A91913_..."); a second device of one model is numbered.
  static std::string DeviceLabel(const SANE_Device& d, const std::vector<std::string>& before) {
    std::string label;
    for (const char* part : {d.vendor, d.model}) {
      if (part == nullptr || *part == '\0') continue;
      if (!label.empty()) label += ' ';
      label += part;
    }
    if (label.empty()) label = d.name;
    int same = 1;
    for (const std::string& b : before)
      if (b == label || b.rfind(label + " #", 0) == 0) ++same;
    if (same > 1) label += " #" + std::to_string(same);
    return label;
  }

  // The option of this name that is active (and, unless only read, settable); -1 none.
  int FindOption(const char* name, const SANE_Option_Descriptor** out, bool read = false) {
    for (SANE_Int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
      if (d == nullptr) return -1;
      if (d->name != nullptr && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
          (read || SANE_OPTION_IS_SETTABLE(d->cap))) {
        *out = d;
        return i;
      }
    }
  }
  bool HasString(const SANE_Option_Descriptor* d, const char* value) {
    if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
    for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s)
      if (std::strcmp(*s, value) == 0) return true;
    return false;
  }
  void SetString(const char* name, const char* value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindOption(name, &d);
    if (n < 0 || d->type != SANE_TYPE_STRING || !HasString(d, value)) return;
    std::vector<char> buf(static_cast<std::size_t>(std::max<SANE_Int>(d->size, 1)), 0);
    std::strncpy(buf.data(), value, buf.size() - 1);
    sane_control_option(handle_, n, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
  }
  void SetNumber(const char* name, int value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindOption(name, &d);
    if (n < 0 || d->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return;
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : value;
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) return;
    sane_control_option(handle_, n, SANE_ACTION_SET_VALUE, &w, nullptr);
  }
  // A resolution the device reports (dots per inch), also when it cannot be changed; 0 none.
  int Resolution(const char* name) {
    const SANE_Option_Descriptor* d = nullptr;
    const int n = FindOption(name, &d, true);
    if (n < 0 || d->size != static_cast<SANE_Int>(sizeof(SANE_Word)) ||
        (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
      return 0;
    SANE_Word w = 0;
    if (sane_control_option(handle_, n, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return 0;
    double dpi = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : w;
    // A fixed-point value outside the option's own range that lies in it as a plain number
    // is one (SANE's test backend starts so).
    if (d->type == SANE_TYPE_FIXED && d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range != nullptr) {
      const SANE_Range& r = *d->constraint.range;
      const double plain = static_cast<double>(w) * (1 << SANE_FIXED_SCALE_SHIFT);   // w as a fixed-point word
      if ((w < r.min || w > r.max) && plain >= r.min && plain <= r.max) dpi = w;
    }
    return dpi >= 1 && dpi <= 100000 ? static_cast<int>(std::lround(dpi)) : 0;
  }
  // The scan's resolution across and along: one value for both, or (devices that keep the
  // two apart) the x and y resolutions.
  void Resolutions(int& x, int& y) {
    x = y = Resolution(SANE_NAME_SCAN_RESOLUTION);
    if (x > 0) return;
    x = Resolution(SANE_NAME_SCAN_X_RESOLUTION);
    y = Resolution(SANE_NAME_SCAN_Y_RESOLUTION);
    if (y == 0) y = x;
  }

  // The mode by the device's own names: a line-art mode, or grey at one bit.
  void ApplyOptions() {
    const TScanOptions& o = ScanOptions();
    const SANE_Option_Descriptor* mode = nullptr;
    const bool hasMode = FindOption(SANE_NAME_SCAN_MODE, &mode) >= 0;
    if (o.mode == 0) {
      if (hasMode && HasString(mode, SANE_VALUE_SCAN_MODE_LINEART)) {
        SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART);
      } else {
        SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY);
        SetNumber(SANE_NAME_BIT_DEPTH, 1);
      }
    } else {
      SetString(SANE_NAME_SCAN_MODE, o.mode == 1 ? SANE_VALUE_SCAN_MODE_GRAY : SANE_VALUE_SCAN_MODE_COLOR);
      SetNumber(SANE_NAME_BIT_DEPTH, 8);
    }
    // Without a resolution of its own the scan has the device's, as the device reads it:
    // set again, so that the scan has what the settings window showed.
    const int dpi = o.resolution > 0 ? o.resolution : Resolution(SANE_NAME_SCAN_RESOLUTION);
    if (dpi > 0) SetNumber(SANE_NAME_SCAN_RESOLUTION, dpi);
  }

  // Reads every frame of the image and builds the bitmap.
  int ReadImage(std::vector<std::uint8_t>& dib) {
    SANE_Parameters p{};
    if (sane_get_parameters(handle_, &p) != SANE_STATUS_GOOD) return Fail(1);
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
      return Fail(1);
    const bool colour = p.format == SANE_FRAME_RGB;
    if (!colour && p.format != SANE_FRAME_GRAY) return Fail(1);   // three-pass frames are not taken
    const std::size_t bpl = static_cast<std::size_t>(p.bytes_per_line);
    std::vector<std::uint8_t> data;
    if (p.lines > 0) {
      const std::size_t want = bpl * static_cast<std::size_t>(p.lines);
      if (want > kMaxImageBytes) return Fail(1);
      data.reserve(want);
    }
    std::array<std::uint8_t, 65536> buf{};
    for (;;) {
      SANE_Int got = 0;
      const SANE_Status s = sane_read(handle_, buf.data(), static_cast<SANE_Int>(buf.size()), &got);
      if (s == SANE_STATUS_EOF) break;
      if (s == SANE_STATUS_CANCELLED) return ScanRcCancel;
      if (s != SANE_STATUS_GOOD) return Fail(1);
      if (data.size() + static_cast<std::size_t>(got) > kMaxImageBytes) return Fail(1);
      data.insert(data.end(), buf.begin(), buf.begin() + got);
    }
    const std::size_t lines = data.size() / bpl;
    if (lines == 0) return ScanRcCancel;
    const int height = static_cast<int>(lines);
    const int width = p.pixels_per_line;
    const int bits = colour ? 24 : (p.depth == 1 ? 1 : 8);
    int dpiX = 0, dpiY = 0;
    Resolutions(dpiX, dpiY);
    TDibBuilder out(width, height, bits, dpiX, dpiY);
    for (int y = 0; y < height; ++y) {
      const std::span<const std::uint8_t> row(data.data() + bpl * static_cast<std::size_t>(y), bpl);
      std::uint8_t* to = out.Row(y);
      if (bits == 1) {
        std::memcpy(to, row.data(), (static_cast<std::size_t>(width) + 7) / 8);
      } else if (bits == 8) {
        for (int x = 0; x < width; ++x) to[x] = Sample8(row, p.depth, static_cast<std::size_t>(x));
      } else {
        for (int x = 0; x < width; ++x) {
          const std::size_t i = 3 * static_cast<std::size_t>(x);
          to[3 * x + 0] = Sample8(row, p.depth, i + 2);   // blue first
          to[3 * x + 1] = Sample8(row, p.depth, i + 1);
          to[3 * x + 2] = Sample8(row, p.depth, i);
        }
      }
    }
    dib = out.Take();
    return ScanRcTransferDone;
  }

  bool initialised_ = false;
  SANE_Handle handle_ = nullptr;
  std::string chosen_;
  bool enabled_ = false;
  bool closeRequested_ = false;
  int pending_ = 0;
  TWinHandle parent_ = 0;
  int condition_ = 0;
};

TScanService* g_service = nullptr;

}  // namespace

TScanService& ScanService() {
  if (g_service != nullptr) return *g_service;
  static TSaneService system;
  return system;
}

TScanService* SetScanService(TScanService* service) {
  TScanService* previous = g_service;
  g_service = service;
  return previous;
}

TScanOptions& ScanOptions() {
  static TScanOptions options;
  return options;
}
