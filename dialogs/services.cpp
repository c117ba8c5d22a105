#include "dialogs/services.h"

#include <algorithm>

void CPartSlct::SetSelection(const TSizeSeries& s, std::span<const uint8_t> bytes) {
  series = &s;
  selection.assign(bytes.begin(), bytes.end());
}

void CPartSlct::GetSelection(std::vector<uint8_t>& bytes) const {
  if (bytes.empty() && series != nullptr && series->count > 0)
    bytes.assign(static_cast<size_t>(series->count), 0);
  const size_t n = std::min(bytes.size(), selection.size());
  for (size_t i = 0; i < n; ++i) bytes[i] = selection[i];
}
