/*
 * Edits the parameters of darts and pleats, moving them between controls and the settings object.
 * The dart dialog starts from the values its opener passed in and on OK writes both to its own
 * members and to the settings; the pleat dialog has no values of its own and reads and writes the
 * settings directly. Both work without a settings object, in which case the settings step is
 * skipped.
 */
#include "dialogs/dartdlgs.h"

#include <array>

#include "dialogs/runvalues.h"
#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "resources/dartdialogs.h"

namespace {

constexpr std::array<TItemEntry, 3> kDartModes{{{"中间打开", 0}, {"右边打开", 1}, {"左边打开", 2}}};
constexpr std::array<TItemEntry, 2> kPleatDirections{{{"单边加裥", 0}, {"双边加裥", 1}}};

// The item whose value is value; 0 when none is.
template <std::size_t N>
int ItemOfValue(const std::array<TItemEntry, N>& items, int32_t value) {
  // Searches by value, so the order of the table is free to differ from the stored numbers; an
  // unknown stored value selects the first item.
  for (std::size_t i = 0; i < N; ++i)
    if (items[i].value == value) return static_cast<int>(i);
  return 0;
}

// The reverse of ItemOfValue: an index outside the table gives the first item's value, so a value
// from the table is always stored.
template <std::size_t N>
int32_t ValueOfItem(const std::array<TItemEntry, N>& items, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? items[static_cast<std::size_t>(index)].value : items[0].value;
}

}  // namespace

// ---- CPrmSheng ----

CPrmSheng::CPrmSheng() : CPrmSheng(TPrmShengValues{}) {}
CPrmSheng::CPrmSheng(const TPrmShengValues& values) : TDialog(kPrmShengTemplateId), TPrmShengValues(values) {}
int RunPrmSheng(TPrmShengValues& values, TWinHandle owner) { return RunOnValues<CPrmSheng>(values, owner); }

int CPrmSheng::OnInitDialog() {
  PlaceAtPoint(*this, position);
  ShowLength(*this, kShengWidth, width, 2);
  modeSelector.SetItems(kDartModes);
  modeSelector.index = ItemOfValue(kDartModes, mode);
  modeSelector.AttachToDialog(*this, kShengMode);
  return 1;
}

void CPrmSheng::OnOK() {
  width = ReadLength(*this, kShengWidth);
  mode = ValueOfItem(kDartModes, modeSelector.index);
  // Kept in the settings too, besides the members the opener reads.
  if (HasDat()) {
    Dat().dartWidth = width;
    Dat().dartMode = mode;
  }
  EndDialog(kIdOk);
}

// ---- CPrmPck ----

CPrmPck::CPrmPck() : TDialog(kPrmPckTemplateId) {}

int RunPrmPck(TWinHandle owner) {
  CPrmPck dlg;
  return dlg.DoModal(owner);
}

int CPrmPck::OnInitDialog() {
  const TDat* dat = HasDat() ? &Dat() : nullptr;
  // Without settings the dialog still opens, with zero lengths, a count of 1 and the first
  // direction.
  ShowLength(*this, kPckUpper, dat ? dat->pleatUpper : 0.0f, 2);
  ShowLength(*this, kPckLower, dat ? dat->pleatLower : 0.0f, 2);
  count.value = dat ? dat->pleatCount : 1;
  count.step = 1;
  count.minimum = 1;
  count.maximum = 9;
  count.digits = 1;
  // Brings a stored count into range before the control is attached: 0 becomes 1 and 12 becomes 9.
  if (count.value < count.minimum) count.value = count.minimum;
  if (count.value > count.maximum) count.value = count.maximum;
  count.AttachToDialog(*this, kPckCount);
  direction.SetItems(kPleatDirections);
  direction.index = ItemOfValue(kPleatDirections, dat ? dat->pleatDirection : 0);
  direction.AttachToDialog(*this, kPckDirection);
  return 1;
}

void CPrmPck::OnOK() {
  if (HasDat()) {
    TDat& dat = Dat();
    dat.pleatUpper = ReadLength(*this, kPckUpper);
    dat.pleatLower = ReadLength(*this, kPckLower);
    dat.pleatCount = count.value;
    dat.pleatDirection = ValueOfItem(kPleatDirections, direction.index);
  }
  EndDialog(kIdOk);
}
