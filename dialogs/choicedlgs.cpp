/*
 * Steps through the hits of one pick and collects which grading relations a user wants cleared.
 * Both dialogs keep their state in a values base class, built either from the raw arguments or
 * copied from an existing values object, so the pattern constructor and the run functions lead to
 * the same dialog. For picks, each press of the next button moves the current position and
 * refreshes the texts and the highlight. For clearing, six flags first say what the pattern holds,
 * then are turned into box states when the dialog opens and into the user's choice on OK.
 */
#include "dialogs/choicedlgs.h"

#include "dialogs/runvalues.h"

#include <algorithm>
#include <cstdio>

#include "model/pattern.h"
#include "platform/feedback.h"
#include "resources/ctrldialogs.h"

namespace {

constexpr int kMaxCandidates = 16;

// The boxes in the order of the flags.
constexpr std::array<int, 6> kCleanBoxes{kCleanTargets, kCleanCommonMode, kCleanSharingNotes,
                                         kCleanShared, kCleanFixedNotes, kCleanFixedRules};

// The part list starts with a record held inside the pattern, so the first loop runs at least
// once; the piece list may be empty.
bool AnyCommonModeNotes(const TPattern& pattern) {
  for (const TPart* p = &pattern.first; p; p = p->next)
    if (!p->perSize.empty()) return true;
  for (const TPiece* p = pattern.pieces; p; p = p->next)
    if (!p->perSize.empty()) return true;
  return false;
}

bool AnyPart(const TPattern& pattern, bool (*holds)(const TPart&)) {
  for (const TPart* p = &pattern.first; p; p = p->next)
    if (holds(*p)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CObjSel

TObjSelValues::TObjSelValues(const TPickSlot* candidates, int count)
    : candidates(candidates), count(std::clamp(count, 0, kMaxCandidates)) {}

CObjSel::CObjSel(const TPickSlot* candidates, int count) : CObjSel(TObjSelValues(candidates, count)) {}
CObjSel::CObjSel(const TObjSelValues& values) : TDialog(kObjSelTemplateId), TObjSelValues(values) {}
int RunObjSel(TObjSelValues& values, TWinHandle owner) { return RunOnValues<CObjSel>(values, owner); }

// The position counts from 0 but is shown from 1, so a notch at index 2 reads "3.牙尖".
std::string CObjSel::KindText(const TPickSlot& candidate, int index) {
  const char* format = nullptr;
  switch (candidate.toolWord) {
    case kKindStitchMark: format = "%d.定针"; break;
    case kKindSizeLabel: format = "%d.鞋号"; break;
    case kKindNotch: format = "%d.牙尖"; break;
    case kKindMotif: format = "%d.图案"; break;
    case kKindText: format = "%d.字串"; break;
    case kKindDim: format = "%d.标注"; break;
    // A base point carries a second number, its own index, so it can't share the common format;
    // with no record that number is 0.
    case kKindBasePoint: {
      const auto* b = static_cast<const TBasePoint*>(candidate.picked.record);
      char text[48];
      std::snprintf(text, sizeof text, "%d.基点%d", index + 1, b != nullptr ? b->index : 0);
      return text;
    }
    case kKindPointRow: format = "%d.排点"; break;
    case kKindSeamAllow: format = "%d.扩边"; break;
    case kKindSymLine: format = "%d.对称从线"; break;
    case kKindSlot: format = "%d.槽线"; break;
    case kKindMark: format = "%d.记号"; break;
    case kKindChamfer: format = "%d.倒角"; break;
    case kKindSymElem: format = "%d.对称从元素"; break;
    case kKindOutlineLine: format = "%d.部位轮廓线"; break;
    case kKindInnerLine: format = "%d.部位内线条"; break;
    default: return {};
  }
  char text[48];
  std::snprintf(text, sizeof text, format, index + 1);
  return text;
}

int CObjSel::OnInitDialog() {
  char text[32];
  std::snprintf(text, sizeof text, "总共找到%2d个", count);
  countText = text;
  ShowCurrent();
  return 1;
}

// Does nothing for a position outside the candidates or a null array, so an empty pick leaves both
// texts unset on screen.
void CObjSel::ShowCurrent() {
  if (chosen < 0 || chosen >= count || candidates == nullptr) return;
  const TPickSlot& c = candidates[chosen];
  // A kind without a text (an offset seam line) leaves the texts and the highlight as they
  // were.
  std::string text = KindText(c, chosen);
  if (!text.empty()) {
    kindText = std::move(text);
    // The highlight callback is optional and is tested before the call.
    if (highlight) highlight(c);
  }
  SetItemText(kObjSelKind, kindText);
  SetItemText(kObjSelCount, countText);
}

int CObjSel::OnCommand(int id, int code) {
  if (id != kObjSelNext || code != CodeClicked) return 0;
  // The position wraps round: with 3 candidates it goes 0, 1, 2 and back to 0. The test on the
  // count keeps the remainder from dividing by zero.
  if (count > 0) chosen = (chosen + 1) % count;
  ShowCurrent();
  BeepMid();
  return 1;
}

// ---------------------------------------------------------------------------------------
// CClean

TCleanValues::TCleanValues(TPattern& pattern) : pattern(&pattern) {
  // The index of each flag must match the order of kCleanBoxes, since the dialog pairs flag and
  // box by position alone.
  clear[0] = HasTargetParams(pattern);
  clear[1] = AnyCommonModeNotes(pattern);
  clear[2] = HasSharingNotes(pattern);
  clear[3] = AnyPart(pattern, [](const TPart& p) { return p.shared != nullptr; });
  clear[4] = HasFixedDistNotes(pattern);
  clear[5] = AnyPart(pattern, [](const TPart& p) { return p.fixDists != nullptr; });
  graded = HasGradedCopies(pattern);
}

CClean::CClean(TPattern& pattern) : CClean(TCleanValues(pattern)) {}
CClean::CClean(const TCleanValues& values) : TDialog(kCleanTemplateId), TCleanValues(values) {}
int RunClean(TCleanValues& values, TWinHandle owner) { return RunOnValues<CClean>(values, owner); }

// Here a flag changes from "the pattern holds this relation" to "this box is ticked". A relation
// that is present in a pattern without graded copies goes from 1 to 0 and its box is enabled; in a
// graded pattern it stays 1 and its box is disabled.
int CClean::OnInitDialog() {
  for (std::size_t i = 0; i < kCleanBoxes.size(); ++i) {
    const int box = kCleanBoxes[i];
    // A box of a relation that cannot be cleared now is shown (ticked when present) but
    // disabled; an enabled box starts unticked.
    if (graded || clear[i] == 0) {
      EnableItem(box, false);
    } else {
      clear[i] = 0;
    }
    SetCheck(box, clear[i]);
  }
  return 1;
}

// The flags are rebuilt from the controls, so a graded pattern, with all its boxes disabled, gives
// six zeros even where boxes show a tick.
void CClean::OnOK() {
  // Only what the user could choose is cleared: a disabled box clears nothing.
  for (std::size_t i = 0; i < kCleanBoxes.size(); ++i)
    clear[i] = IsItemEnabled(kCleanBoxes[i]) != 0 && Check(kCleanBoxes[i]) != 0 ? 1 : 0;
  EndDialog(kIdOk);
}
