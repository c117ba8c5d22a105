// The grading-control dialogs: the per-size sharing codes of a base point, a part or a
// piece (CPrmSha), the per-size distances of a fixed-distance rule (CPrmSlave), a shared
// segment's blend zones and base point (CScnAtr) and one blend zone (CShade).
//
// CPrmSha and CPrmSlave lay out one cell per size of the series, 16 to a row, on a copy of
// their template made when they are built, and write their result into the record
// themselves. CScnAtr and CShade hand their values back to the opener. The values the
// openers give and get are those of tools/ctrldlgs_values.h. All open next to the
// screen point given by the opener. Lengths are in 0.01 mm, shown in the display unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"
#include "tools/ctrldlgs_values.h"

// A dialog template made at run time: a copy of a resource template's controls followed by
// the controls added to it. The texts of the added controls live here as well.
struct TBuiltTemplate {
  std::vector<TControlTemplate> controls;
  std::vector<std::unique_ptr<std::string>> texts;
  TDialogTemplate tpl{};
  bool countCreated = false;   // the series had no size count and was given one for the layout
  int32_t currentBefore = 0;   // the series' current index before that

  // Gives the series a size count for the layout when it has none (InitCount).
  void GiveCount(TSizeSeries& series);
  // Takes back the count given for the layout: no count, and the current index as it was,
  // so that a dialog that stores nothing leaves the series as it found it.
  void TakeBackCount(TSizeSeries& series) const;
};

// The size cells of a per-size dialog: each size's label and its cell at its pixel
// rectangle, 16 to a row starting at (15, 35), cells 41 pixels apart and rows rowPitch
// apart; the fixed controls of the template moved down by the rows added. Labels show the
// size value ("%3d").
void BuildSizeCellTemplate(TBuiltTemplate& out, int templateId, const TSizeSeries& series,
                           TControlKind cellKind, const char* cellClass, TSizeI cellSize, int rowPitch,
                           int height);

// The sharing codes: mode 0 a base point's, 1 a part's and 2 a piece's per-size bytes.
class CPrmSha : private TBuiltTemplate, public TDialog, public TPrmShaValues {
 public:
  // codes is the record's array (empty: none yet); baseIndex the base point's own index
  // (mode 0). Gives the series a size count when it has none (provisional until OK stores
  // codes).
  CPrmSha(TSizeSeries& series, std::vector<uint8_t>& codes, int mode, TPointI position, int baseIndex = 0);
  explicit CPrmSha(const TPrmShaValues& values);
  ~CPrmSha() override;

  int OnInitDialog() override;
  void OnOK() override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  // A cell's new group value spreads back over the zero cells before it and forward as
  // runs of the same length.
  void CellValueChanged(int index);
  // A cell's mark set marks the same position of every run; cleared clears all marks.
  void CellMarkToggled(int index);
  // The cells' bytes.
  std::vector<uint8_t> CellBytes() const;
  CShnCtrl* Cell(int index) { return cells_.at(static_cast<std::size_t>(index)).get(); }

  std::vector<uint8_t> working;

 private:
  std::vector<std::unique_ptr<CShnCtrl>> cells_;
  std::vector<std::unique_ptr<CLabCtrl>> labels_;
};

// "定距参数": the rule's per-size distance notes (0.01 mm).
class CPrmSlave : private TBuiltTemplate, public TDialog, public TPrmSlaveValues {
 public:
  // Gives the series a size count when it has none (provisional until OK stores notes).
  CPrmSlave(TSizeSeries& series, TFixDist& rule, TPointI position);
  explicit CPrmSlave(const TPrmSlaveValues& values);
  ~CPrmSlave() override;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  std::vector<float> working;

 private:
  std::vector<std::unique_ptr<CLabCtrl>> labels_;
};

// "共用段属性" (or the opener's caption): both zone lengths and the segment's base point.
class CScnAtr : public TDialog, public TScnAtrValues {
 public:
  CScnAtr();
  explicit CScnAtr(const TScnAtrValues& values);
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
};

// "接顺区大小": one zone length, typed or stepped in whole display units (0 to 50) by the
// up-down arrows beside it.
class CShade : public TDialog, public TShadeValues {
 public:
  CShade();
  explicit CShade(const TShadeValues& values);
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  CUpDown spin;
};
