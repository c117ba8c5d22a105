#include "dialogs/sizedlgs.h"

#include <algorithm>
#include <array>

#include "model/series.h"
#include "platform/windows.h"
#include "resources/ctrldialogs.h"
#include "resources/sizedialogs.h"

namespace {

constexpr int kCellsPerRow = 16;
constexpr int kRowPitch = 55;
constexpr TColour kBaseSizeColour = 0x000080;   // dark red
// "√" chosen, blank not: one click always toggles.
const std::array<TItemEntry, 2> kChoice{{{"√", 1}, {"", 0}}};

int Count(const TSizeSeries* series) { return series != nullptr ? std::max(series->count, 0) : 0; }

TBuiltTemplate& SlctLayout(TBuiltTemplate& layout, const TSizeSeries& series) {
  const int n = std::max(series.count, 0);
  BuildSizeCellTemplate(layout, kPartSlctTemplateId, series, CtlCustom, kSizeCellClass, {35, 20}, kRowPitch,
                        (std::max(n, 1) - 1) / kCellsPerRow * kRowPitch + 135);
  return layout;
}

}  // namespace

CPartSlct::CPartSlct(const TSizeSeries& s, std::span<const uint8_t> bytes, TPointI at)
    : TBuiltTemplate(), TDialog(SlctLayout(*this, s).tpl), position(at), series(&s) {
  selection.assign(static_cast<std::size_t>(Count(series)), 0);
  for (std::size_t i = 0; i < selection.size() && i < bytes.size(); ++i) selection[i] = bytes[i] != 0 ? 1 : 0;
}

CPartSlct::~CPartSlct() = default;

void CPartSlct::GetSelection(std::vector<uint8_t>& bytes) const {
  if (bytes.empty()) bytes.assign(static_cast<std::size_t>(Count(series)), 0);
  const std::size_t n = std::min(bytes.size(), selection.size());
  for (std::size_t i = 0; i < n; ++i) bytes[i] = selection[i];
}

int CPartSlct::OnInitDialog() {
  const int n = Count(series);
  const int base = series != nullptr ? BaseIndex(*series) : -1;
  for (int i = 0; i < n; ++i) {
    auto cell = std::make_unique<CDdlb>();
    cell->SetItems(kChoice);
    cell->wrap = 1;
    cell->index = selection[static_cast<std::size_t>(i)] != 0 ? 0 : 1;
    if (cell->AttachToDialog(*this, kSizeCellId + i) != 0) cell->Repaint();
    cells_.push_back(std::move(cell));
    auto label = std::make_unique<CLabCtrl>();
    if (label->AttachToDialog(*this, kSizeLabelId + i) != 0) {
      if (i == base) label->textColour = kBaseSizeColour;
      label->Repaint();
      labels_.push_back(std::move(label));
    }
  }
  // Centred on the wanted x, its bottom 20 pixels above the wanted y, inside the owner.
  const TSizeI size = Template().size;
  TRectI r{position.x - size.cx / 2, position.y - 20 - size.cy, 0, 0};
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  const TWinHandle owner = Owner();
  if (owner != 0 && IsWindowAlive(owner)) {
    const TRectI client = WindowScreenRect(owner);
    if (r.left < client.left + 2) r = {client.left + 2, r.top, client.left + 2 + size.cx, r.bottom};
    if (r.right > client.right - 2) r = {client.right - 2 - size.cx, r.top, client.right - 2, r.bottom};
    if (r.top < client.top) r.top = position.y + 30;
  }
  MoveTo(TPointI{r.left, r.top});
  return 1;
}

int CPartSlct::OnCommand(int id, int code) {
  if (id != kPartSlctToggle || code != CodeClicked) return 0;
  OnToggleAll();
  return 1;
}

void CPartSlct::OnToggleAll() {
  const bool any = std::any_of(cells_.begin(), cells_.end(), [](const auto& c) { return c->index == 0; });
  for (auto& c : cells_) {
    c->index = any ? 1 : 0;
    c->Repaint();
  }
}

void CPartSlct::OnOK() {
  for (std::size_t i = 0; i < cells_.size() && i < selection.size(); ++i)
    selection[i] = static_cast<uint8_t>(kChoice[static_cast<std::size_t>(std::clamp(cells_[i]->index, 0, 1))].value);
  EndDialog(kIdOk);
}
