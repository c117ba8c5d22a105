// The pattern file commands: open, merge, revert, folder browsing, save and save as, and the
// backup copy.
#include "io/tdocfil.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/filebytes.h"
#include "geometry/list.h"
#include "geometry/paths.h"
#include "io/savenotice.h"
#include "document/tpic.h"
#include "document/tvector.h"
#include "model/elements.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "model/grade.h"
#include "model/merge.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/propagate.h"
#include "model/rebase.h"
#include "model/series.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "io/dlgprefile_values.h"
#include "io/help_values.h"

namespace {

constexpr int kAskDiscardPattern = 33032;
constexpr int kAskReplaceFile = 33005;
constexpr int kCmdClearScreen = 32894;
constexpr int kCmdClearGrading = 32921;
constexpr std::size_t kSignatureSize = 64;
// Backup numbers are four digits, as the reader bounds them.
constexpr int kBackupNumbers = 10000;

enum TGeneration { kGenNone = 0, kGenV50 = 50, kGenV63 = 63, kGenV65 = 65 };

TGeneration Generation(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignatureSize) return kGenNone;
  auto is = [&](const char* sig) { return std::memcmp(bytes.data(), sig, kSignatureSize) == 0; };
  if (is(kSignatureV65)) return kGenV65;
  if (is(kSignatureV63)) return kGenV63;
  if (is(kSignatureV50)) return kGenV50;
  return kGenNone;
}

// Why a file of an older signature is refused whose body reads as the current generation's.
constexpr const char* kWhyNewerBodyV63 = "文件头标明是 V6.3 版的鞋样，内容却是 V6.5 版的：文件头与内容不符。";
constexpr const char* kWhyNewerBodyV50 = "文件头标明是 V5.0 版的鞋样，内容却是 V6.5 版的：文件头与内容不符。";

// Why a file of an older signature is refused whose body reads as an empty pattern with
// more of it left unread: a current body cut short, or one damaged otherwise.
constexpr const char* kWhyEmptyReadV63 =
    "文件头标明是 V6.3 版的鞋样，读出来却是空的，文件后面还有没读到的内容：文件不完整，或文件头与内容不符。";
constexpr const char* kWhyEmptyReadV50 =
    "文件头标明是 V5.0 版的鞋样，读出来却是空的，文件后面还有没读到的内容：文件不完整，或文件头与内容不符。";

// Whether the bytes after the signature read whole as a pattern block of the current
// generation.
bool ReadsAsCurrentBody(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSignatureSize) return false;
  ByteReader r(bytes.subspan(kSignatureSize));
  TPattern scratch;
  return ReadPatternV65(scratch, r) >= 0;
}

// Whether every byte is 0 (none counts).
bool OnlyZeros(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// The last three characters in upper case (shorter names give what they have).
std::string TypeOf(const std::string& path) {
  std::string t = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// The folder part of path, up to and including its last separator; empty without one.
std::string FolderOf(const std::string& path) {
  std::string folder;
  PathDirectory(path, folder);
  return folder;
}

// The local date of the file's last change, for the parts of an oldest-generation file.
TFileDate FileDate(const std::string& nativePath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto stamp = fs::last_write_time(nativePath, ec);
  if (ec) return {};
  const auto sys = std::chrono::file_clock::to_sys(stamp);
  const std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  return TFileDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The range and step the size dialog (本码参数) sets are the same.
bool SameRange(const TSizeSeries& a, const TSizeSeries& b) {
  return a.smallest == b.smallest && a.largest == b.largest && a.step == b.step;
}

// Whether a read series (counted: its count as read) runs through the sizes of the
// document's: the same range and step, and the same count. Per-size tables (tables) are
// sized by the count and need it; graded copies alone also join a pattern of that range not
// yet graded (count 0).
bool SameSizes(const TSizeSeries& read, int counted, const TSizeSeries& own, bool tables) {
  if (!SameRange(read, own)) return false;
  return counted == own.count || (!tables && (counted == 0 || own.count == 0));
}

// The sizes of a series as the size dialog (本码参数) sets them: the range and the step.
std::string SizesText(const TSizeSeries& s) {
  if (!RangeValid(s) || s.largest <= 0) return "没有号码";
  std::string text = std::to_string(s.smallest) + " 到 " + std::to_string(s.largest) + "，";
  if (s.step == 5) text += "半号";
  else if (s.step == 10) text += "整号";
  else text += "号差 " + std::to_string(s.step);
  return text;
}

// Why parts drawn at another base size cannot join: both base sizes named.
std::string OtherBaseText(const TSizeSeries& read, const TSizeSeries& own) {
  const std::string base = std::to_string(read.base), ownBase = std::to_string(own.base);
  return "不能合入：它的部位按基本码 " + base + " 画成，当前鞋样的基本码是 " + ownBase +
         "，它的扩缩（" + SizesText(read) + "）不能把部位准确换到 " + ownBase + "。";
}

// Whether any part has a base point: only such parts grade, and so depend on the base.
bool AnyBasePoint(const TPattern& p) {
  for (const TPart* part = &p.first; part != nullptr; part = part->next)
    if (part->basePoints != nullptr) return true;
  return false;
}

}  // namespace

std::string BackupFilePath(const std::string& dataFolder, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.XIE", number);
  std::string path = dataFolder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  return path + "---\\" + name;
}

TDocFil::TDocFil() = default;
TDocFil::~TDocFil() = default;

// ---- open ----

int TDocFil::PromptOpenFile(std::string& path, int commandId) {
  path.clear();
  const bool back = cur.backScreen != 0;
  TPreFileValues dlg(back ? "OUT" : "XIE", commandId, back ? kOutOpenFilter : kXieOpenFilter);
  if (RunPreFile(dlg) != kIdOk) return 0;
  if (OpenFileByType(dlg.PathName(), dlg.merge) == 0) return 0;
  path = dlg.PathName();
  TDat& dat = Dat();
  if (!dat.HasOption(kOptDefaultFolders)) {
    const std::string folder = FolderOf(path);
    if (!folder.empty()) dat.folders[kFolderData] = folder;
  }
  return 1;
}

int TDocFil::OpenFileByType(const std::string& path, int merge) {
  const std::string type = TypeOf(path);
  int done = 0;
  if (type == "TXT") {
    THelpValues viewer(path.c_str(), NativePath(path).c_str());
    RunHelp(viewer);
    done = 1;
  } else if (type == "OUT") {
    if (cur.backScreen != 0) done = OpenOut(path);
    else TellNotRead(path, "切割文件（.OUT）在后屏打开：请先按 F10 换到后屏。");
  } else if (type == "XIE") {
    if (cur.backScreen == 0) done = OpenXie(path, merge);
    else TellNotRead(path, "鞋样文件（.XIE）在前屏打开：请先按 F10 换到前屏。");
  }
  if (done != 0) Shell().SetTitle(path);
  return done;
}

struct TDocFil::TLoadedXie {
  TPattern pattern;
  TRefGroup* groups = nullptr;
  TPIC* pictures = nullptr;
  int layer = -1;

  TLoadedXie() = default;
  TLoadedXie(const TLoadedXie&) = delete;
  TLoadedXie& operator=(const TLoadedXie&) = delete;
  ~TLoadedXie() {
    FreeRefGroupList(groups);
    FreePictureList(pictures);
  }
};

int TDocFil::OpenXie(const std::string& pathIn, int merge) {
  const std::string path = pathIn.empty() ? front.lastSaved : pathIn;
  const std::string native = NativePath(path);
  std::vector<uint8_t> bytes;
  if (!ReadFileOrTell(path, kMaxPatternFileBytes, bytes)) return 0;
  if (Generation(bytes) == kGenNone) {
    TellReadRefused(path, kWhyNotPattern);
    return 0;
  }
  TLoadedXie loaded;
  bool parsed = false;
  const char* why = nullptr;
  {
    TBusyCursor busy;
    // Read before asking: a file that is refused asks nothing and changes nothing.
    parsed = ParseXie(native, bytes, loaded, why);
  }
  if (!parsed) {
    TellReadRefused(path, why);
    return 0;
  }
  if (merge == 0 && pattern.modified != 0 &&
      MessageBoxId(kAskDiscardPattern, kBoxAsk) == 0)
    return 0;
  if (step > 0) CancelStep();
  // The names are made before the document changes: nothing after the open may run out.
  std::string lastSaved = merge == 0 ? path : front.lastSaved;
  std::string name = merge == 0 ? path : front.name;
  std::string refused;
  {
    TBusyCursor busy;
    if (ApplyLoadedXie(loaded, merge, refused) == 0) {
      if (!refused.empty()) TellNotRead(path, refused);
      return 0;
    }
  }
  front.lastSaved.swap(lastSaved);
  front.name.swap(name);
  return 1;
}

bool TDocFil::ParseXie(const std::string& nativePath, std::span<const uint8_t> bytes,
                       TLoadedXie& loaded, const char*& why) {
  why = kWhyIncomplete;
  TDat& dat = Dat();
  ByteReader r(bytes);
  int layer = -1;
  const TGeneration generation = Generation(bytes);
  switch (generation) {
    case kGenV65:
      layer = LoadPatternBlock(loaded.pattern, r);
      if (layer >= 0) {
        const uint32_t groupWord = r.U32();
        ReadRefGroupTrailer(r, groupWord, loaded.groups);
        const uint32_t pictureWord = r.U32();
        ReadPictureTrailer(r, pictureWord, loaded.pictures);
        // The trailers belong to the file: one that is cut short refuses the whole file.
        if (!r.ok()) layer = -1;
      }
      break;
    case kGenV63:
    case kGenV50:
      // An older signature over a body of the current generation (a file whose head was
      // changed) would read as some other pattern, or an empty one: refused for what it is.
      if (ReadsAsCurrentBody(bytes)) {
        why = generation == kGenV63 ? kWhyNewerBodyV63 : kWhyNewerBodyV50;
        break;
      }
      loaded.pattern.series.labelFlags = pattern.series.labelFlags;
      r.Skip(kSignatureSize);
      if (generation == kGenV63) layer = ReadPatternV63(loaded.pattern, r, dat.markDepth, dat.markAngle);
      else layer = ReadPatternV50(loaded.pattern, r, FileDate(nativePath));
      // A read that gives nothing while the file goes on would replace the user's pattern
      // with an empty one: refused (zeros after the block are padding, not content).
      if (layer >= 0 && IsEmpty(loaded.pattern) && !OnlyZeros(bytes.subspan(r.position()))) {
        why = generation == kGenV63 ? kWhyEmptyReadV63 : kWhyEmptyReadV50;
        layer = -1;
      }
      break;
    case kGenNone:
      break;
  }
  loaded.layer = layer;
  if (layer >= 0) return true;
  FreeRefGroupList(loaded.groups);
  FreePictureList(loaded.pictures);
  Clear(loaded.pattern);
  return false;
}

int TDocFil::ApplyLoadedXie(TLoadedXie& loaded, int merge, std::string& refused) {
  TPattern& read = loaded.pattern;
  if (merge != 0) {
    // The merged records keep their per-size tables and graded copies, which stand for the
    // sizes of their own series: they join only a pattern of the same sizes. A file saved
    // with its graded copies keeps no factors, increments or output bytes: GradingEmpty
    // finds no grading data in it and clears its count, so the count is taken first.
    const int counted = read.series.count;
    const bool copies = HasGradedCopies(read);
    const bool tables = !GradingEmpty(read);
    if ((copies || tables) && !SameSizes(read.series, counted, pattern.series, tables)) {
      BeepHigh();
      const TSizeSeries& own = pattern.series;
      if (SameRange(read.series, own) && own.count == 0)
        refused = "不能合入：它已按 " + SizesText(own) +
                  " 扩缩，当前鞋样还没有扩缩：请先扩缩当前鞋样（鞋样扩缩）。";
      else if (SameRange(read.series, own) && read.series.base != own.base)
        refused = OtherBaseText(read.series, own);
      else
        refused = "不能合入：它的号数（" + SizesText(read.series) + "）与当前鞋样（" +
                  SizesText(own) + "）不同。";
      return 0;
    }
    // Parts drawn at another base size take the shape their own grading gives them at the
    // document's base (the file's graded copies of that size, or its series applied): they
    // are never graded from a base they were not drawn at.
    if (read.series.base != pattern.series.base && AnyBasePoint(read)) {
      if (!BringToSize(read, counted, pattern.series.base)) {
        BeepHigh();
        refused = OtherBaseText(read.series, pattern.series);
        return 0;
      }
      // Copies made here by the file's series stand for its sizes: the document keeps them
      // only where it is graded at the same sizes.
      if (!copies && (pattern.series.count == 0 || !SameRange(read.series, pattern.series)))
        for (TPart* p = &read.first; p != nullptr; p = p->next) ClearGraded(*p);
    }
    // Piece numbers past the largest the file can store would collide.
    if (!RaiseMergedPieceNumbers(read, pattern)) {
      BeepHigh();
      refused = "不能合入：合入后分片编号超出范围。";
      return 0;
    }
  }
  // An open that runs out of memory before it is done leaves the document as it was: the
  // loaded records are put in by moving pointers only, the ring's new snapshot is copied
  // while the old ring still stands, and what the screen showed is kept to be put back.
  TDat& dat = Dat();
  TShellHooks& shell = Shell();
  const uint32_t displayFlags = dat.displayFlags;
  const int layer = dat.currentLayer;
  const TViewWords shownView = view;
  const int stripMode = shell.BottomStripMode();
  const int32_t modified = pattern.modified;
  const int32_t backupNumber = pattern.series.backupNumber;
  const uint32_t seriesFlags = pattern.series.flags;
  const TPartListEnds firstEnds = ListEnds(pattern.first);
  TPart* const lastPart = LastInList(pattern.first.next);
  TPiece* const lastPiece = LastInList(pattern.pieces);
  TRefGroup* const lastGroup = LastInList(refGroups);
  TPIC* const lastPicture = LastInList(pictures);
  auto takeBack = [&] {
    if (merge != 0) {
      GiveBackLists(pattern.first, firstEnds, read.first);
      read.first.next = CutAfter(pattern.first.next, lastPart);
      read.pieces = CutAfter(pattern.pieces, lastPiece);
      loaded.groups = CutAfter(refGroups, lastGroup);
      loaded.pictures = CutAfter(pictures, lastPicture);
    } else {
      SwapPatterns(pattern, read);
      std::swap(refGroups, loaded.groups);
      std::swap(pictures, loaded.pictures);
    }
    pattern.modified = modified;
    pattern.series.backupNumber = backupNumber;
    pattern.series.flags = seriesFlags;
    dat.displayFlags = displayFlags;
    dat.currentLayer = layer;
    view = shownView;
  };
  if (merge != 0) {
    // Parts that come without graded copies into a graded pattern are graded as its own
    // parts are, so that every size of them can be shown and output.
    if ((pattern.series.flags & kSeriesHasGraded) != 0)
      for (TPart* p = &read.first; p != nullptr; p = p->next)
        if (!HasGradedCopies(*p)) GradeLikePattern(pattern.series, *p);
    if (HasGradedCopies(read) && pattern.series.count > 0) pattern.series.flags |= kSeriesHasGraded;
    TakeAllLists(pattern.first, read.first);
    AppendPart(pattern.first.next, read.first.next);
    read.first.next = nullptr;
    AppendPiece(pattern.pieces, read.pieces);
    read.pieces = nullptr;
    AppendToList(refGroups, loaded.groups);
    AppendToList(pictures, loaded.pictures);
    loaded.groups = nullptr;
    loaded.pictures = nullptr;
    // A merge is an edit of the document's pattern: it asks to be saved, under its own path;
    // the ring starts over with the merged pattern.
    pattern.modified = 1;
  } else {
    // Nothing that names a record of the old pattern may outlive it; the old pattern and its
    // groups and pictures stay in loaded until the open is done.
    ForgetPatternRecords();
    pick.group = nullptr;
    pick.picture = nullptr;
    SwapPatterns(pattern, read);
    std::swap(refGroups, loaded.groups);
    std::swap(pictures, loaded.pictures);
    // Copies of one file must not share a backup file: an opened pattern takes a number
    // of its own at its first backup.
    pattern.series.backupNumber = -1;
    pattern.modified = 0;
  }
  TUndoNode first;
  try {
    // An opened pattern stands on its base size, the size its lines, size labels and the
    // canvas show; its "##" texts (laid out by the reader at the size it was saved at) and
    // those merged in show the document's size.
    if (merge == 0 && pattern.series.count > 0) pattern.series.current = BaseIndex(pattern.series);
    RelayoutSizeNames(pattern);
    // The file keeps graded copies but not the base points' factors: they are worked out
    // again here, so that every tool acts on the opened pattern as on the one saved.
    RestoreGradingFactors(pattern);
    // The graded copies show as the display after an open has them, the base alone
    // (AfterPatternOpened turns 全号显示 off), whatever the file kept of their hidden bits;
    // those a merge brought or made show as the document's own.
    if ((pattern.series.flags & kSeriesHasGraded) != 0 && pattern.series.count > 0) ShowSize(pattern, false, false);
    CopySnapshotInto(first);
    AfterPatternOpened(loaded.layer);
  } catch (const std::bad_alloc&) {
    takeBack();
    if ((displayFlags & kShowSizeMode) != 0) shell.RedrawLogo();
    if (shell.BottomStripMode() != stripMode) shell.ToggleBottomStripMode();
    shell.RebindFirstButton((pattern.series.flags & kSeriesHasGraded) != 0 ? kCmdClearGrading
                                                                           : kCmdClearScreen);
    throw;
  }
  RestartUndoRingWith(first);
  return 1;
}

void TDocFil::AfterPatternOpened(int layer) {
  TDat& dat = Dat();
  TShellHooks& shell = Shell();
  dat.ResetDisplayFlags();
  if (dat.Shows(kShowSizeMode)) {
    dat.displayFlags &= ~kShowSizeMode;
    shell.RedrawLogo();
  }
  if (layer < 4 && layer != dat.currentLayer) dat.currentLayer = layer < 0 ? 3 : layer;
  shell.DrawParameterPanel();
  if (dat.Shows(kShowFitAfterOpen)) {
    ZoomToLayer(-1);
  } else {
    view.scale = view.fitScale;
    SetOrigin({0, client.bottom});
  }
  RedrawScene();
  Present();
  // The strip shows piece thumbnails on layer 3 and motif cells elsewhere.
  const int pieces = dat.currentLayer == 3 ? 1 : 0;
  shell.ResetBottomStripPosition();
  if (shell.BottomStripMode() != pieces) shell.ToggleBottomStripMode();
  else if (pieces != 0) shell.PaintBottomStrip();
  shell.RebindFirstButton((pattern.series.flags & kSeriesHasGraded) != 0 ? kCmdClearGrading
                                                                         : kCmdClearScreen);
  pointCount = 0;
}

int TDocFil::BrowseXieFolder(int arrowKey) {
  const bool back = arrowKey == KeyLeft || arrowKey == KeyUp;
  if (!back && arrowKey != KeyRight && arrowKey != KeyDown) return 0;
  const std::string folder = FolderOf(front.name);
  if (folder.empty()) return 0;
  const std::string name = front.name.substr(folder.size());
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> entries;
  for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() > 4 && EqualIgnoringAsciiCase(entry.substr(entry.size() - 4), ".xie"))
      entries.push_back(entry);
  }
  // The file system gives no order of its own: browse by name.
  std::sort(entries.begin(), entries.end());
  auto at = std::find_if(entries.begin(), entries.end(),
                         [&](const std::string& e) { return EqualIgnoringAsciiCase(e, name); });
  if (at == entries.end()) return 0;
  if (back ? at == entries.begin() : at + 1 == entries.end()) return 0;
  const std::string path = folder + *(back ? at - 1 : at + 1);
  if (OpenXie(path, 0) == 0) return 0;
  Shell().SetTitle(path);
  return 1;
}

int TDocFil::RevertFile(std::string& path) {
  if (cur.backScreen != 0) {
    const std::string& file = pages[static_cast<std::size_t>(cur.currentPage != 0 ? 1 : 0)].filePath;
    if (OpenOut(file) == 0) return 0;
    path = file;
  } else {
    const std::string file = front.lastSaved;
    if (OpenXie(file, 0) == 0) return 0;
    path = file;
  }
  Shell().SetTitle(path);
  return 1;
}

// ---- save ----

int TDocFil::SaveXie(const std::string& path, int ask) {
  if (IsEmpty(pattern)) return 0;
  if (ask != 0 && FileExists(path) != 0 && MessageBoxId(kAskReplaceFile, kBoxAsk) == 0) return 0;
  // The series word that keeps the reference-line groups with the pattern: set whenever
  // there are groups, so that traced reference lines are never left out of the file.
  if (refGroups != nullptr) pattern.series.flags |= kSeriesSaveRefGroups;
  ByteWriter w;
  if (!WritePatternFile(pattern, w)) {
    BeepHigh();
    TellNotSavedWhy(path, FileFitReason(CheckFileFormat(pattern)));
    return 0;
  }
  const uint32_t flags = pattern.series.flags;
  WriteRefGroupTrailer((flags & kSeriesSaveRefGroups) != 0 ? refGroups : nullptr, w);
  WritePictureTrailer((flags & kSeriesSavePictures) != 0 ? pictures : nullptr, w);
  if (!SaveOrTellWhy(path, w.data(), kMaxPatternFileBytes)) return 0;
  pattern.modified = 0;
  RestartUndoRing();
  return 1;
}

void TDocFil::OnSaveXie() {
  const bool untitled = front.name == kUntitledName;
  // A pattern never saved goes into the data folder, as the other default files do.
  const std::string path = untitled ? DataFolderPath(std::string(kUntitledName) + ".xie") : front.name;
  if (SaveXie(path, 1) == 0) return;
  front.lastSaved = path;
  // The user chose no name and no folder: say where the file went.
  if (untitled) TellSavedAt(path);
}

void TDocFil::OnSaveXieAs() {
  TPreFileValues dlg("XIE", kCmdFileSaveAs, kXieSaveFilter);
  if (RunPreFile(dlg) != kIdOk) return;
  const std::string path = dlg.PathName();
  TDat& dat = Dat();
  if (!dat.HasOption(kOptDefaultFolders)) {
    const std::string folder = FolderOf(path);
    if (!folder.empty()) dat.folders[kFolderData] = folder;
  }
  if (SaveXie(path, 0) == 0) return;
  front.lastSaved = path;
  front.name = path;
  Shell().SetTitle(path);
}

// ---- backups ----

void TDocFil::WriteBackup() {
  TDat& dat = Dat();
  const std::string& folder = dat.folders[kFolderData];
  if (!dat.HasOption(kOptAutoSave) || IsEmpty(pattern) || folder.empty()) return;
  int32_t& number = pattern.series.backupNumber;
  if (number < 0 || number >= kBackupNumbers) {
    number = dat.backupCounter % kBackupNumbers;
    if (number < 0) number = 0;
    dat.backupCounter = number + 1 >= kBackupNumbers ? 0 : number + 1;
  }
  // The subfolder "---" is the user's to make: without it no backup is written.
  const std::string native = NativePath(BackupFilePath(folder, number));
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::path(native).parent_path(), ec)) return;
  ByteWriter w;
  if (!WritePatternFile(pattern, w)) return;
  w.U32(0);
  w.U32(0);
  if (w.data().size() > kMaxPatternFileBytes) return;
  SaveFileAtomically(native, w.data());
}

// ---- imports and exports ----

void TDocFil::OnImportFile(int commandId) {
  const char* extension = nullptr;
  const char* filter = nullptr;
  int folderIndex = -1;
  switch (commandId) {
    case kCmdImportDxf: extension = "DXF", filter = kDxfFilter, folderIndex = kFolderDxf; break;
    case kCmdImportHpgl: extension = "PLT", filter = kHpglFilter, folderIndex = kFolderPage; break;
    case kCmdImportUsm3:
      if (cur.backScreen != 0) return;
      extension = "3T2", filter = kUsm3Filter;
      break;
    case kCmdImportWireCut: extension = "DAT", filter = kDatFilter; break;
    case kCmdScanInput:
    case kCmdInsertPicture:
      if (cur.backScreen != 0) return;
      extension = "BMP";
      filter = commandId == kCmdScanInput ? kScanFilter : kPictureFilter;
      if (commandId == kCmdInsertPicture) folderIndex = kFolderPicture;
      break;
    default: return;
  }
  TDat& dat = Dat();
  TPreFileValues dlg(extension, commandId, filter);
  if (commandId == kCmdScanInput) {
    dlg.mirrorX = dat.HasOption(kOptPicturesMirrorX) ? 1 : 0;
    dlg.mirrorY = dat.HasOption(kOptPicturesMirrorY) ? 1 : 0;
  }
  if (RunPreFile(dlg) != kIdOk) return;
  const std::string path = dlg.PathName();
  const bool followFolder = !dat.HasOption(kOptDefaultFolders);
  if (folderIndex >= 0 && followFolder) {
    const std::string folder = FolderOf(path);
    if (!folder.empty()) dat.folders[folderIndex] = folder;
  }
  if (commandId == kCmdScanInput) {
    dat.optionFlags = (dat.optionFlags & ~(kOptPicturesMirrorX | kOptPicturesMirrorY)) |
                      (dlg.mirrorX != 0 ? kOptPicturesMirrorX : 0u) |
                      (dlg.mirrorY != 0 ? kOptPicturesMirrorY : 0u);
    if (followFolder && HasVector()) {
      const std::string folder = FolderOf(path);
      if (!folder.empty()) Vector().folder = folder;
    }
  }
  switch (commandId) {
    case kCmdScanInput:
      if (TypeOf(path) == "BMP") LoadScanFile(path);
      return;
    case kCmdInsertPicture:
      if (TypeOf(path) == "BMP" && InsertPicture(path) != nullptr) {
        RedrawScene();
        Present();
      }
      return;
    case kCmdImportDxf:
      if (TypeOf(path) != "DXF") return;
      if (cur.backScreen != 0) ImportDxfBack(path);
      else ImportDxfFront(path);
      return;
    case kCmdImportUsm3: ImportUsm3(path); return;
    case kCmdImportWireCut: ImportDat(path); return;
    default: break;
  }
  if (IsCtrlDown() == 0) return;
  THelpValues viewer(path.c_str(), NativePath(path).c_str());
  RunHelp(viewer);
}
