// 算料报表: the material report drawn onto the current page as drawn-only pen paths, tables
// of ten rows with each item's number, picture, pieces per pair, sheet and use per pair, and
// a total row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "output/tdocrng.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "platform/windows.h"

namespace {

constexpr float kTableWidth = 10000;    // 100 mm
constexpr float kTableHeight = 7600;
constexpr float kRowHeight = 720;
constexpr float kTableAdvance = 10200;  // the next table 2 mm to the right
constexpr float kTextSize = 300;        // 3 mm characters
constexpr float kTextRaise = 50;
constexpr int kRowsPerTable = 10;
constexpr float kGap = kTableAdvance - kTableWidth;  // 2 mm round every table

std::string Format(const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buf) - 1))) : std::string();
}

// The lowest y at or above 0 at which a row of tables from x over width meets none of the
// boxes (sorted by their lower edge), 2 mm clear of those below and above it.
float LowestClearRow(std::span<const TBoxF> boxes, float x, float width) {
  float y = 0;
  for (const TBoxF& b : boxes) {
    if (!(b.x0 < x + width && b.x1 > x)) continue;
    // The boxes passed lie below the row from here on; the first above it ends the search.
    if (!(b.y0 < y + kTableHeight + kGap)) break;
    if (b.y1 > y) y = b.y1 + kGap;
  }
  return y;
}

// The boxes that tables must keep clear of: the pieces' paths and the drawn notes (an
// earlier report's tables, a material-use figure); right := the right edge of the pieces.
std::vector<TBoxF> BoxesInWay(const PLTC& page, float& right) {
  std::vector<TBoxF> inWay;
  right = 0;
  const std::unordered_set<int32_t> pieces = page.PieceItemIds();
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->points.empty() || !pieces.contains(n->itemId)) continue;
    inWay.emplace_back();
    BoundingBox(inWay.back(), n->points);
    right = std::max(right, inWay.back().x1);
  }
  page.NoteItemBoxes(inWay);
  return inWay;
}

bool ByLowerEdge(const TBoxF& a, const TBoxF& b) { return a.y0 < b.y0; }
bool ByUpperEdgeDown(const TBoxF& a, const TBoxF& b) { return a.y1 > b.y1; }

// The highest y at which a table from x to x + kTableWidth, its top at most at top, meets
// none of the boxes (sorted by their upper edge, downwards), 2 mm clear of them; -1 when it
// would have to go below 0.
float HighestClearRow(std::span<const TBoxF> boxes, float x, float top) {
  float y = top - kTableHeight;
  for (const TBoxF& b : boxes) {
    if (!(b.x0 < x + kTableWidth + kGap && b.x1 > x - kGap)) continue;
    // The boxes passed lie above the table from here on; the first below it ends the search.
    if (!(b.y1 + kGap > y)) break;
    if (b.y0 < y + kTableHeight + kGap) y = b.y0 - kGap - kTableHeight;
  }
  return y >= 0 ? y : -1;
}

// The origins of that many tables, each 2 mm clear of the pieces, the drawn notes and the
// tables placed before it, in columns that fit across a sheet (sheets side by side from
// x = 0), so that the tables wrap into rows no wider than a sheet. They go into the free room
// of the sheets the pieces use first, from the last of them back (the room a packed page leaves is
// there), each at the highest free place, where it leaves the room below whole for a later
// 排位; then onto sheets of their own, in rows from the bottom. Where no table fits a sheet
// the tables stand in one row at the lowest clear place from x = 0.
std::vector<TPointF> ReportOrigins(const PLTC& page, int tables) {
  float right = 0;
  std::vector<TBoxF> inWay = BoxesInWay(page, right);
  std::vector<TPointF> origins;
  const TPointF sheet = page.cut.SheetSize();
  const int columns = std::isfinite(sheet.x) && sheet.x > 0 ? static_cast<int>((sheet.x + kGap) / kTableAdvance) : 0;
  const bool sheets = columns > 0 && std::isfinite(sheet.y) && sheet.y >= kTableHeight && std::isfinite(right) &&
                      right / sheet.x < 1e6f;
  if (!sheets) {
    std::sort(inWay.begin(), inWay.end(), ByLowerEdge);
    const float width = kTableAdvance * static_cast<float>(tables) - kGap;
    float y = LowestClearRow(inWay, 0, width);
    if (!std::isfinite(y)) y = 0;
    for (int t = 0; t < tables; ++t) origins.push_back({kTableAdvance * static_cast<float>(t), y});
    return origins;
  }
  const int inUse = static_cast<int>(std::ceil(right / sheet.x));
  // Tables are all alike and the room only shrinks: a sheet without room for one has none
  // for the next, so each sheet is searched until it is full, then the next one in order.
  std::vector<TBoxF> onSheet;
  for (int order = 0; static_cast<int>(origins.size()) < tables; ++order) {
    const bool used = order < inUse;
    const int at = used ? inUse - 1 - order : order;
    const float x0 = sheet.x * static_cast<float>(at), x1 = x0 + sheet.x;
    onSheet.clear();
    for (const TBoxF& b : inWay)
      if (b.x0 < x1 && b.x1 > x0) onSheet.push_back(b);
    const auto sortBy = used ? ByUpperEdgeDown : ByLowerEdge;
    std::sort(onSheet.begin(), onSheet.end(), sortBy);
    while (static_cast<int>(origins.size()) < tables) {
      bool found = false;
      TPointF best{x0, 0};
      for (int c = 0; c < columns; ++c) {
        const float x = x0 + kTableAdvance * static_cast<float>(c);
        if (used) {
          const float y = HighestClearRow(onSheet, x, sheet.y);
          if (y >= 0 && (!found || y > best.y)) best = {x, y}, found = true;
        } else {
          const float y = LowestClearRow(onSheet, x - kGap, kTableWidth + 2 * kGap);
          if (y + kTableHeight <= sheet.y && (!found || y < best.y)) best = {x, y}, found = true;
        }
      }
      // A sheet of its own always takes a table (it is as high as one and a column wide).
      if (!found && (used || !onSheet.empty())) break;
      origins.push_back(best);
      const TBoxF box{best.x, best.y, best.x + kTableWidth, best.y + kTableHeight};
      onSheet.insert(std::upper_bound(onSheet.begin(), onSheet.end(), box, sortBy), box);
    }
  }
  return origins;
}

const TKnifeLayout* FindKnifeLayout(const PLTC& page, int32_t itemId) {
  for (const TKnifeLayout* k = page.knifeLayouts; k != nullptr; k = k->next)
    if (k->itemId == itemId) return k;
  return nullptr;
}

}  // namespace

void TDocRng::ReportText(const std::string& text, TPointF at, TOutNode*& tail) {
  TFont& font = StrokeFont();
  TChainOwner chain;
  {
    const FontSettingsKeeper keep(font);
    font.width = kTextSize;
    font.height = kTextSize;
    font.vertical = 0;
    TPointF extent;
    chain.head = font.TextToChain(text, extent);
  }
  CurrentPageOf().AppendChainPaths(kToolTypePen, kOutKindLabel, chain.head, at.x, at.y + kTextRaise, tail);
}

void TDocRng::ReportTableFrame(TOutNode*& tail, TPointF& origin) {
  PLTC& page = CurrentPageOf();
  const float x = origin.x, y = origin.y;
  page.AppendPath(tail, kToolTypePen, kOutKindOutline);
  tail->points = {{x, y}, {x + kTableWidth, y}, {x + kTableWidth, y + kTableHeight}, {x, y + kTableHeight}, {x, y}};
  for (int k = 1; k <= kRowsPerTable; ++k) {
    page.AppendPath(tail, kToolTypePen, kOutKindInner);
    const float ly = y + kRowHeight * static_cast<float>(k);
    tail->points = {{x, ly}, {x + kTableWidth, ly}};
  }
  ReportText(Utf8ToGbk("序号 分片图形 片数  材料  成本  单位            用量"), {x, y + 7200}, tail);
  origin.x = x + kTableAdvance;
}

void TDocRng::ReportRow(TPointF& origin, int row, int32_t itemId, float& total, TOutNode*& tail) {
  PLTC& page = CurrentPageOf();
  const int k = row % kRowsPerTable;
  if (k == 0) ReportTableFrame(tail, origin);
  const float x0 = origin.x - kTableAdvance + 800;
  const float rowY = origin.y + 6480 - kRowHeight * static_cast<float>(k) + 40;
  if (itemId == -1) {
    ReportText(Utf8ToGbk("合计"), {x0 - 600, rowY}, tail);
    ReportText(Format("%f", static_cast<double>(total)), {x0 + 7400, rowY}, tail);
    return;
  }
  // The item's picture, scaled into a cell of 10 x 6.4 mm.
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->itemId != itemId || n->Kind() != kOutKindOutline || n->points.empty()) continue;
    TBoxF box;
    BoundingBox(box, n->points);
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    std::vector<TPointF> picture = n->points;
    MovePoints(picture, x0 - box.x0, rowY - box.y0);
    const float scale = std::min(w > 0 ? 1000 / w : INFINITY, h > 0 ? 640 / h : INFINITY);
    if (std::isfinite(scale)) ScalePoints({x0, rowY}, {scale, scale}, picture);
    page.AppendPath(tail, kToolTypePen, kOutKindInner);
    tail->points = std::move(picture);
    break;
  }
  ReportText(Format("%d", row + 1), {x0 - 600, rowY + 80}, tail);
  const TKnifeLayout* record = FindKnifeLayout(page, itemId);
  if (record == nullptr) return;
  const int pieces = static_cast<int>((record->flags & kOutPairMask) >> kOutPairShift) + 1;
  const float usage = static_cast<float>(pieces) * record->usePerPiece;
  ReportText(Format("%d", pieces), {x0 + 1800, rowY + 80}, tail);
  ReportText(Utf8ToGbk(Format("%.2fx%.2f平米", record->sheetWidth / 100000.0, record->sheetHeight / 100000.0)),
             {x0 + 4600, rowY + 80}, tail);
  ReportText(Format("%f", static_cast<double>(usage)), {x0 + 7400, rowY + 80}, tail);
  if (std::isfinite(usage)) total += usage;
}

void TDocRng::OnMaterialReport() {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  TBusyCursor busy;
  std::vector<int32_t> ids;
  page.AllItemIds(ids);
  const std::vector<TPointF> origins = ReportOrigins(page, static_cast<int>(ids.size()) / kRowsPerTable + 1);
  TPointF origin{};
  float total = 0;
  TOutListHead head;  // frees what was built if memory runs out
  TOutNode* tail = &head.node;
  auto drawNew = [&](TOutNode* from) {
    for (TOutNode* n = from->next; n != nullptr; n = n->next) DrawPagePath(*n);
  };
  auto nextTable = [&] {
    if (page.nextItemId < INT32_MAX) ++page.nextItemId;
  };
  // Each table starts at its own place.
  auto placeTable = [&](std::size_t row) {
    const std::size_t table = row / kRowsPerTable;
    if (row % kRowsPerTable == 0 && table < origins.size()) origin = origins[table];
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TOutNode* before = tail;
    placeTable(i);
    ReportRow(origin, static_cast<int>(i), ids[i], total, tail);
    drawNew(before);
    if ((i + 1) % kRowsPerTable == 0) nextTable();
  }
  TOutNode* before = tail;
  placeTable(ids.size());
  ReportRow(origin, static_cast<int>(ids.size()), -1, total, tail);
  drawNew(before);
  // The last table is an item of its own too: the next new item must not join it.
  nextTable();
  // The report only explains the page: the cut settings never put it on a knife.
  for (TOutNode* n = head.node.next; n != nullptr; n = n->next) n->flags |= kOutDrawnOnly;
  AppendOutList(page.paths, head.Take());
  Present();
  // The report is one step of the page's undo ring.
  page.PushSnapshot();
}
