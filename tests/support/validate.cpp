/*
 * Checks the links inside a pattern in two passes. PatternIndex first walks the lists of the parts
 * and pieces and files each record by its address, with the kind and place of the list it was
 * found in. Validator then goes through the records in that order and looks up the targets of
 * their references in the index, so a target is known before it is judged and forward references
 * need no care. Both passes append to one problem list, where the index's findings come first,
 * then those on the series, then those on the records. ValidatePattern returns that list and
 * PatternIsValid turns it into a test result.
 */
#include "tests/support/validate.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/series.h"

namespace {

// Tags of the records that have no element kind of their own.
constexpr uint8_t kTagShared = 101;
// The tags share the switches of KindName and CheckRecord with the element kinds, so each must
// differ from the kinds used as cases there.
constexpr uint8_t kTagFixDist = 102;
constexpr uint8_t kTagPieceElem = 103;
constexpr uint8_t kTagPiece = 104;
constexpr uint8_t kTagPart = 105;

// Words a kind for the problem texts. A value without a case is still printed, as in "kind 42", so
// a damaged kind can be read in the message.
std::string KindName(uint8_t kind) {
  switch (kind) {
    case kKindStitchMark: return "stitch mark";
    case kKindSizeLabel: return "size label";
    case kKindNotch: return "notch";
    case kKindMotif: return "motif";
    case kKindText: return "text";
    case kKindDim: return "dimension";
    case kKindBasePoint: return "base point";
    case kKindPointRow: return "point row";
    case kKindSeamAllow: return "seam allowance";
    case kKindSymLine: return "symmetry line";
    case kKindSlot: return "slot";
    case kKindMark: return "mark";
    case kKindChamfer: return "chamfer";
    case kKindSymElem: return "symmetry element";
    case kKindLine: return "line";
    case kKindPieceSeg: return "piece segment";
    case kTagShared: return "shared segment";
    case kTagFixDist: return "fixed-distance rule";
    case kTagPieceElem: return "piece element";
    case kTagPiece: return "piece";
    case kTagPart: return "part";
    default: return "kind " + std::to_string(kind);
  }
}

// What the index knows of one record. The kind is that of the list the record was found in and is
// not read from the record itself; CheckRecord picks its cast by it.
struct TRecordInfo {
  uint8_t kind = 0;
  std::string where;         // e.g. "part 1 inner line 0"
  const void* owner = nullptr;  // the part or piece whose list holds it
  bool graded = false;       // in a graded-copy list
};

// Every record of the pattern, found by walking every list once.
class PatternIndex {
 public:
  // The first part is a member of the pattern and not a node of a list, so it is added by hand and
  // the walk starts at its successor with number 1. Walk registers the whole part list before the
  // loop body indexes the first part's contents, and returns just the newly registered parts, so
  // no part is indexed twice.
  PatternIndex(const TPattern& pattern, std::vector<std::string>& problems) : problems_(problems) {
    Add(&pattern.first, kTagPart, "part 0", &pattern);
    IndexPart(pattern.first, "part 0");
    // Counts along with the numbers Walk gives out, so that "part 2" names the same part in its
    // own problems and in those of its contents.
    int i = 1;
    for (const TPart* part : Walk(pattern.first.next, kTagPart, "part", &pattern, false, 1)) {
      IndexPart(*part, "part " + std::to_string(i));
      ++i;
    }
    i = 0;
    for (const TPiece* piece : Walk(pattern.pieces, kTagPiece, "piece", &pattern, false, 0)) {
      IndexPiece(*piece, "piece " + std::to_string(i) + " (number " +
                             std::to_string(piece->number) + ")");
      ++i;
    }
  }

  // Looks up by address alone and never reads through the pointer, so a dangling one may be
  // passed. Returns nullptr for an address that was not registered.
  const TRecordInfo* Find(const void* record) const {
    auto it = records_.find(record);
    return it == records_.end() ? nullptr : &it->second;
  }

  // Records by list, in list order, for the checks.
  std::vector<std::pair<const void*, const TRecordInfo*>> InOrder() const {
    // The map has no useful order, so order_ supplies it and the messages come out the same from
    // run to run. The info pointers stay good while the index lives, as an unordered_map does not
    // move its elements when it grows.
    std::vector<std::pair<const void*, const TRecordInfo*>> out;
    for (const void* r : order_) out.emplace_back(r, &records_.at(r));
    return out;
  }

 private:
  // Registers a record; a record met a second time lies in two lists (or its list loops).
  bool Add(const void* record, uint8_t kind, std::string where, const void* owner,
           bool graded = false) {
    // On a second meeting try_emplace leaves the first entry as it was, so the message can name
    // both places and the record keeps its first kind, place and graded mark.
    auto [it, fresh] = records_.try_emplace(record, TRecordInfo{kind, where, owner, graded});
    if (!fresh) {
      problems_.push_back(where + ": the record is already " + it->second.where +
                          " (in two lists, or its list loops)");
      return false;
    }
    order_.push_back(record);
    return true;
  }

  // The records of one list; stops at a record already registered, so a looping list ends.
  template <class T>
  std::vector<const T*> Walk(const T* head, uint8_t kind, const std::string& where,
                             const void* owner, bool graded = false, int first = 0) {
    // Holds only the records this walk registered. Two lists that join at one record give a single
    // problem and not one for each record of the shared tail, because the walk ends at the first
    // known address.
    std::vector<const T*> out;
    int i = first;
    for (const T* r = head; r != nullptr; r = r->next, ++i) {
      if (!Add(r, kind, where + " " + std::to_string(i), owner, graded)) break;
      out.push_back(r);
    }
    return out;
  }

  // Files the contents of one part. The kind passed to Walk must match the type of the list, since
  // CheckRecord casts by it and the compiler cannot check the pair. A new list of a part needs a
  // line here, or references to its records are reported as pointing at no record.
  void IndexPart(const TPart& p, const std::string& at) {
    const void* o = &p;
    // The graded lists go first and carry the mark that GradedChain asks for. A record that also
    // lies in an ordinary list keeps the mark, because the first registration wins.
    Walk(p.gradedLines, kKindLine, at + " graded line", o, true);
    Walk(p.gradedStitchMarks, kKindStitchMark, at + " graded stitch mark", o, true);
    Walk(p.gradedMotifs, kKindMotif, at + " graded motif", o, true);
    Walk(p.outlineLines, kKindLine, at + " outline line", o);
    Walk(p.innerLines, kKindLine, at + " inner line", o);
    Walk(p.stitchMarks, kKindStitchMark, at + " stitch mark", o);
    Walk(p.sizeLabels, kKindSizeLabel, at + " size label", o);
    Walk(p.notches, kKindNotch, at + " notch", o);
    Walk(p.motifs, kKindMotif, at + " motif", o);
    Walk(p.texts, kKindText, at + " text", o);
    Walk(p.dims, kKindDim, at + " dimension", o);
    Walk(p.basePoints, kKindBasePoint, at + " base point", o);
    Walk(p.pointRows, kKindPointRow, at + " point row", o);
    Walk(p.seamAllows, kKindSeamAllow, at + " seam allowance", o);
    Walk(p.symLines, kKindSymLine, at + " symmetry line", o);
    Walk(p.slots, kKindSlot, at + " slot", o);
    Walk(p.marks, kKindMark, at + " mark", o);
    Walk(p.chamfers, kKindChamfer, at + " chamfer", o);
    Walk(p.symElems, kKindSymElem, at + " symmetry element", o);
    Walk(p.shared, kTagShared, at + " shared segment", o);
    Walk(p.fixDists, kTagFixDist, at + " fixed-distance rule", o);
  }

  // The same for a piece. Size labels, notches, point rows, texts, slots, marks and chamfers get
  // the kinds they have in a part, so one case of CheckRecord serves both owners.
  void IndexPiece(const TPiece& p, const std::string& at) {
    const void* o = &p;
    Walk(p.outlineSegs, kKindPieceSeg, at + " outline segment", o);
    Walk(p.innerSegs, kKindPieceSeg, at + " inner segment", o);
    Walk(p.elems, kTagPieceElem, at + " element", o);
    Walk(p.sizeLabels, kKindSizeLabel, at + " size label", o);
    Walk(p.notches, kKindNotch, at + " notch", o);
    Walk(p.pointRows, kKindPointRow, at + " point row", o);
    Walk(p.texts, kKindText, at + " text", o);
    Walk(p.slots, kKindSlot, at + " slot", o);
    Walk(p.marks, kKindMark, at + " mark", o);
    Walk(p.chamfers, kKindChamfer, at + " chamfer", o);
  }

  std::vector<std::string>& problems_;
  std::unordered_map<const void*, TRecordInfo> records_;
  std::vector<const void*> order_;
};

// The checks of every record's references.
class Validator {
 public:
  // The index is built here and may already report problems, so problems_ has to exist before it;
  // the order of the members below sees to that.
  explicit Validator(const TPattern& pattern) : pattern_(pattern), index_(pattern, problems_) {}

  // Good for one call: it moves the problem list out, which leaves the validator without its
  // findings.
  std::vector<std::string> Run() {
    CheckSeries();
    for (auto [record, info] : index_.InOrder()) CheckRecord(record, *info);
    return std::move(problems_);
  }

 private:
  void Problem(const TRecordInfo& at, const std::string& text) {
    problems_.push_back(at.where + ": " + text);
  }

  // A plain pointer to a record of one kind; nullptr is no reference.
  void Ref(const TRecordInfo& at, const char* field, const void* target, uint8_t kind) {
    // The target is only looked up, not read, so a pointer to a freed record can be reported
    // without touching its memory.
    if (target == nullptr) return;
    const TRecordInfo* t = index_.Find(target);
    if (t == nullptr) {
      Problem(at, std::string(field) + " points at no record of the pattern");
    } else if (t->kind != kind) {
      Problem(at, std::string(field) + " points at " + t->where + ", a " + KindName(t->kind) +
                      ", where a " + KindName(kind) + " belongs");
    }
  }

  // An element reference: its kind must be one the field allows and its record a live one of
  // that kind. An empty reference is allowed unless required.
  void ElemRef(const TRecordInfo& at, const char* field, const TElemRef& ref,
               std::initializer_list<uint8_t> allowed, bool required = false) {
    // Three steps: an empty reference ends here, a kind outside the allowed ones gives one problem
    // and ends, and Ref then compares the claimed kind with the list the record was found in. A
    // reference that claims a line but holds the address of a motif passes the second step and
    // fails in the third.
    if (ref.Empty()) {
      if (required) Problem(at, std::string(field) + " is empty");
      return;
    }
    bool ok = false;
    for (uint8_t k : allowed) ok = ok || k == ref.Kind();
    if (!ok) {
      Problem(at, std::string(field) + " has kind " + std::to_string(ref.Kind()) +
                      ", not allowed here");
      return;
    }
    Ref(at, field, ref.record, ref.Kind());
  }

  // A chain of graded copies: every copy a live record of the kind in a graded list, and
  // the chain ends.
  template <class T>
  void GradedChain(const TRecordInfo& at, const T* first, uint8_t kind) {
    // Each copy is looked up before its graded link is read, so the walk never follows a link out
    // of an unknown record. It ends at the first problem. Since copies are records too and get
    // their own check, one bad link far down a chain is reported again for the copies before it.
    std::unordered_set<const void*> seen;
    for (const T* c = first; c != nullptr; c = c->graded) {
      const TRecordInfo* t = index_.Find(c);
      if (t == nullptr || t->kind != kind) {
        // Ref fails here for the same reason as the test above and supplies the wording.
        Ref(at, "graded copy", c, kind);
        return;
      }
      if (!t->graded) {
        Problem(at, "graded copy " + t->where + " is not in a graded list");
        return;
      }
      if (!seen.insert(c).second) {
        Problem(at, "the chain of graded copies loops");
        return;
      }
    }
  }

  void BasePointParents(const TRecordInfo& at, const TBasePoint& bp) {
    // The set starts with the base point itself, so a cycle back to it is caught. With A's parent
    // B and B's parent A, the walk from A adds B, meets A again and reports; the walk from B
    // reports as well.
    std::unordered_set<const TBasePoint*> seen{&bp};
    for (const TBasePoint* p = bp.parent; p != nullptr; p = p->parent) {
      const TRecordInfo* t = index_.Find(p);
      if (t == nullptr || t->kind != kKindBasePoint) return;  // reported by the parent check
      if (!seen.insert(p).second) {
        Problem(at, "its chain of parents loops");
        return;
      }
    }
  }

  // Per-size arrays agree with a graded series.
  template <class T>
  void PerSize(const TRecordInfo& at, const char* field, const std::vector<T>& v) {
    // An empty array passes, and with a count of 0 nothing is compared. With 9 sizes, an array of
    // 8 entries is a problem and one of 0 or 9 is not.
    const int count = pattern_.series.count;
    if (count > 0 && !v.empty() && v.size() != static_cast<std::size_t>(count))
      Problem(at, std::string(field) + " has " + std::to_string(v.size()) + " entries for " +
                      std::to_string(count) + " sizes");
  }

  void CheckSeries() {
    const TSizeSeries& s = pattern_.series;
    // A count of 0 means an ungraded series and skips IsValid; any other count, a negative one
    // included, must pass it.
    if (s.count != 0 && !IsValid(s))
      problems_.push_back("series: count " + std::to_string(s.count) + ", current " +
                          std::to_string(s.current) +
                          " or its per-size arrays disagree with sizes " +
                          std::to_string(s.smallest) + ".." + std::to_string(s.largest) +
                          " step " + std::to_string(s.step) + " base " + std::to_string(s.base));
    // Only the part held in the pattern itself is tested; the parts linked after it may have other
    // values under the mask.
    if ((pattern_.first.flags & kPartLayerMask) != 3) problems_.push_back("part 0: not on layer 3");
  }

  // Casts the record back to the type whose list it came from and checks the references of that
  // type. The cast is right only if IndexPart and IndexPiece paired kind and type correctly. A new
  // reference field needs a line in its case, and a new kind a case of its own, as the default
  // accepts it silently.
  void CheckRecord(const void* r, const TRecordInfo& at) {
    switch (at.kind) {
      case kKindLine: {
        const auto& x = *static_cast<const TLine*>(r);
        Ref(at, "base point", x.basePoint, kKindBasePoint);
        Ref(at, "symmetry axis", x.symAxis, kKindLine);
        GradedChain(at, x.graded, kKindLine);
        break;
      }
      case kKindStitchMark: {
        const auto& x = *static_cast<const TDZ*>(r);
        Ref(at, "base point", x.basePoint, kKindBasePoint);
        Ref(at, "symmetry axis", x.symAxis, kKindLine);
        GradedChain(at, x.graded, kKindStitchMark);
        break;
      }
      case kKindMotif: {
        const auto& x = *static_cast<const TMotif*>(r);
        Ref(at, "base point", x.basePoint, kKindBasePoint);
        Ref(at, "symmetry axis", x.symAxis, kKindLine);
        GradedChain(at, x.graded, kKindMotif);
        break;
      }
      case kKindDim: {
        const auto& x = *static_cast<const TDim*>(r);
        // An anchor may stay empty; if set, it must name a stitch mark, a motif or a line.
        ElemRef(at, "first anchor", x.anchor1, {kKindStitchMark, kKindMotif, kKindLine});
        ElemRef(at, "second anchor", x.anchor2, {kKindStitchMark, kKindMotif, kKindLine});
        break;
      }
      case kKindBasePoint: {
        const auto& x = *static_cast<const TBasePoint*>(r);
        Ref(at, "parent", x.parent, kKindBasePoint);
        Ref(at, "axis line", x.axisLine, kKindLine);
        // Needed besides the parent check above, which looks one step up and accepts a cycle of
        // sound base points.
        BasePointParents(at, x);
        PerSize(at, "factors", x.factors);
        PerSize(at, "displacements", x.displacements);
        PerSize(at, "target pairs", x.targets);
        PerSize(at, "sharing codes", x.sharing);
        break;
      }
      case kKindPointRow:
        Ref(at, "line", static_cast<const TPointRow*>(r)->line, kKindLine);
        break;
      case kKindSeamAllow:
        Ref(at, "line", static_cast<const TSeamAllow*>(r)->line, kKindLine);
        break;
      case kKindSymLine: {
        const auto& x = *static_cast<const TSymLine*>(r);
        ElemRef(at, "master", x.master, {kKindSeamAllow, kKindLine});
        Ref(at, "axis", x.axis, kKindLine);
        break;
      }
      case kKindSlot: {
        const auto& x = *static_cast<const TSlot*>(r);
        // Slots of parts and of pieces both come here, so the allowed kinds are the same wherever
        // the slot lies.
        ElemRef(at, "source", x.source, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
        Ref(at, "fold segment", x.foldSeg, kKindPieceSeg);
        break;
      }
      case kKindMark: {
        const auto& x = *static_cast<const TMark*>(r);
        ElemRef(at, "first line", x.first,
                {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
        ElemRef(at, "second line", x.second,
                {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
        Ref(at, "segment", x.seg, kKindPieceSeg);
        break;
      }
      case kKindChamfer: {
        const auto& x = *static_cast<const TChamfer*>(r);
        ElemRef(at, "first line", x.first, {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
        ElemRef(at, "second line", x.second,
                {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg});
        break;
      }
      case kKindSymElem: {
        const auto& x = *static_cast<const TSymElem*>(r);
        ElemRef(at, "master", x.master, {kKindStitchMark, kKindMotif, kKindSlot});
        Ref(at, "axis", x.axis, kKindLine);
        break;
      }
      case kTagShared: {
        const auto& x = *static_cast<const TShared*>(r);
        Ref(at, "line", x.line, kKindLine);
        Ref(at, "base point", x.basePoint, kKindBasePoint);
        break;
      }
      case kTagFixDist: {
        const auto& x = *static_cast<const TFixDist*>(r);
        ElemRef(at, "driven element", x.driven, {kKindStitchMark, kKindMotif, kKindLine});
        Ref(at, "master line", x.master, kKindLine);
        PerSize(at, "distance notes", x.note);
        break;
      }
      case kKindPieceSeg: {
        const auto& x = *static_cast<const TPieceSeg*>(r);
        // The one element reference that must be set: a piece segment without a source is a
        // problem.
        ElemRef(at, "source", x.source,
                {kKindSeamAllow, kKindSymLine, kKindLine, kKindPieceSeg}, true);
        // Each neighbour may be null and is checked for its kind only; whether it points back to
        // this segment is not compared.
        Ref(at, "previous neighbour", x.prev, kKindPieceSeg);
        Ref(at, "next neighbour", x.succ, kKindPieceSeg);
        Ref(at, "mirror axis", x.mirrorAxis, kKindPieceSeg);
        break;
      }
      case kTagPieceElem: {
        const auto& x = *static_cast<const TPieceElem*>(r);
        // An element that a file named but did not hold leaves the link empty.
        ElemRef(at, "element", x.element,
                {kKindStitchMark, kKindMotif, kKindPointRow, kKindSlot, kKindSymElem});
        Ref(at, "fold segment", x.foldSeg, kKindPieceSeg);
        break;
      }
      case kTagPart:
        PerSize(at, "per-size bytes", static_cast<const TPart*>(r)->perSize);
        break;
      case kTagPiece:
        PerSize(at, "per-size bytes", static_cast<const TPiece*>(r)->perSize);
        break;
      default:
        break;  // size labels, notches and texts refer to nothing
    }
  }

  const TPattern& pattern_;
  // Must stay declared before index_, which is constructed with a reference to it and writes to it
  // at once.
  std::vector<std::string> problems_;
  PatternIndex index_;
};

}  // namespace

std::vector<std::string> ValidatePattern(const TPattern& pattern) {
  // The validator lives for this call only, so the index never outlasts a change to the pattern.
  return Validator(pattern).Run();
}

::testing::AssertionResult PatternIsValid(const TPattern& pattern) {
  const std::vector<std::string> problems = ValidatePattern(pattern);
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  // The count comes first, then one problem to a line, so a single failed expectation shows them
  // all.
  failure << problems.size() << " problem(s) in the pattern:";
  for (const std::string& p : problems) failure << "\n  " << p;
  return failure;
}
