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

std::string Format(const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buf) - 1))) : std::string();
}

// The lowest y at or above 0 at which a row of tables from x over width meets none of the
// boxes (sorted by their lower edge), 2 mm clear of those below it.
float LowestClearRow(std::span<const TBoxF> boxes, float x, float width) {
  float y = 0;
  for (const TBoxF& b : boxes) {
    if (!(b.x0 < x + width && b.x1 > x)) continue;
    // The boxes passed lie below the row from here on; the first above it ends the search.
    if (!(b.y0 < y + kTableHeight)) break;
    if (b.y1 > y) y = b.y1 + (kTableAdvance - kTableWidth);
  }
  return y;
}

// The origin for a report of that many tables: the lowest place on the first sheet, at its
// left edge, where the tables cover no piece and no drawn note (an earlier report's tables,
// a material-use figure), 2 mm clear of them; when the sheet holds no such place, the same
// on the next sheet to the right, and so on. On an empty page a further report so stands
// above the one before.
TPointF ReportOrigin(const PLTC& page, int tables) {
  std::vector<TBoxF> inWay;
  page.NoteItemBoxes(inWay);
  const std::unordered_set<int32_t> pieces = page.PieceItemIds();
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->points.empty() || !pieces.contains(n->itemId)) continue;
    inWay.emplace_back();
    BoundingBox(inWay.back(), n->points);
  }
  std::sort(inWay.begin(), inWay.end(), [](const TBoxF& a, const TBoxF& b) { return a.y0 < b.y0; });
  const float width = kTableAdvance * static_cast<float>(tables) - (kTableAdvance - kTableWidth);
  const TPointF sheet = page.cut.SheetSize();
  float right = 0;
  for (const TBoxF& b : inWay) right = std::max(right, b.x1);
  // Past the right of everything every row is clear: the search ends there.
  const bool columns = std::isfinite(sheet.x) && std::isfinite(sheet.y) && sheet.x > 0 && sheet.y > 0 &&
                       std::isfinite(right) && right / sheet.x < 1e6f;
  if (!columns) {
    const float y = LowestClearRow(inWay, 0, width);
    return {0, std::isfinite(y) ? y : 0};
  }
  for (float x = 0;; x += sheet.x) {
    const float y = LowestClearRow(inWay, x, width);
    if (y + kTableHeight <= sheet.y || x >= right) return {x, y};
  }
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
  TPointF origin = ReportOrigin(page, static_cast<int>(ids.size()) / kRowsPerTable + 1);
  float total = 0;
  TOutListHead head;  // frees what was built if memory runs out
  TOutNode* tail = &head.node;
  auto drawNew = [&](TOutNode* from) {
    for (TOutNode* n = from->next; n != nullptr; n = n->next) DrawPagePath(*n);
  };
  auto nextTable = [&] {
    if (page.nextItemId < INT32_MAX) ++page.nextItemId;
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TOutNode* before = tail;
    ReportRow(origin, static_cast<int>(i), ids[i], total, tail);
    drawNew(before);
    if ((i + 1) % kRowsPerTable == 0) nextTable();
  }
  TOutNode* before = tail;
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
