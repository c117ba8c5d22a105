// Document layer TDocFil: the pattern and page file commands (open, merge, save, save as,
// revert, folder browsing), backups, the two trailers of the pattern file (reference-line
// groups and background pictures) and the frame of the import commands.
//
// Every operation runs on the user-interface thread and returns 1 for done, 0 for nothing
// done. A file that cannot be read whole is refused and the document keeps what it had;
// every save writes a temporary file beside the target and renames it over the target.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "tools/tdoczom.h"

struct TRefGroup;
struct TPolyline;
struct TLine;
class TPIC;

// The Open dialog's filters and default extensions of the two screens.
inline constexpr const char* kXieOpenFilter = "Halden - KORVEX|*.XIE;*.txt|鞋样文件 (*.XIE)|*.XIE||";
inline constexpr const char* kOutOpenFilter = "Halden - KORVEX|*.OUT;*.txt|切割文件 (*.OUT)|*.OUT||";
inline constexpr const char* kXieSaveFilter = "鞋样文件 (*.XIE)|*.XIE||";
inline constexpr const char* kOutSaveFilter = "切割文件 (*.OUT)|*.OUT||";
inline constexpr const char* kHpglFilter =
    "HPGL文件 (*.PLT)|*.PLT;*.GPL;*.PRN;*.CUT;*.HAF;*.PEN|All Files|*.*||";
inline constexpr const char* kDxfFilter = "DXF文件 (*.DXF)|*.DXF||";
inline constexpr const char* kUsm3Filter = "USM3 (*.3T2)|*.3T2||";
inline constexpr const char* kDatFilter = "线切割文件 (*.DAT)|*.DAT||";
inline constexpr const char* kScanFilter = "二值图象文件 (*.BMP)|*.BMP||";
inline constexpr const char* kPictureFilter = "图象文件 (*.BMP)|*.BMP||";

// The largest pattern file the file commands read into memory, and so the largest they
// write (a pattern file is far smaller).
inline constexpr std::size_t kMaxPatternFileBytes = 256u * 1024u * 1024u;
// The same for page files: a page of 100,000 paths of 80 points is some 70 MB.
inline constexpr std::size_t kMaxPageFileBytes = 128u * 1024u * 1024u;

// ---- the pattern file's trailers ----
// Reference-line groups: per group a 20-byte record (flags, colour, two int16 spare words,
// chain word, next word), then its chain when the chain word is not 0. word is the group
// word read before them: 0 reads nothing. On success head receives the new list and the
// result is true; a short or damaged trailer frees what was read, leaves
// head empty and fails the reader.
bool ReadRefGroupTrailer(ByteReader& r, uint32_t word, TRefGroup*& head);
// The group word (1 when list is not empty, else 0) and the records.
void WriteRefGroupTrailer(const TRefGroup* list, ByteWriter& w);
// Background pictures: per picture uint32 flags and uint32 next word; loaded pictures have
// no bitmap and zero position and size. Same contract as the group reader.
bool ReadPictureTrailer(ByteReader& r, uint32_t word, TPIC*& head);
void WritePictureTrailer(const TPIC* list, ByteWriter& w);

// The backup file of a backup number: "<data folder>---\NNNN.XIE" in Windows form.
std::string BackupFilePath(const std::string& dataFolder, int number);

class TDocFil : public TDocZom {
 public:
  TDocFil();
  ~TDocFil() override;

  // ---- open ----
  // The Open dialog of the current screen (57601 from the data folder, 32801 from where it
  // last was). On OK path receives the chosen path (empty on cancel) and the file opens by
  // its type with the dialog's merge choice; after a successful open the data folder
  // becomes the file's folder unless folders are fixed (option 0x400). 1 when opened.
  int PromptOpenFile(std::string& path, int commandId);
  // By the last three characters, any case: "TXT" in the text viewer, "XIE" on the front
  // screen as a pattern, "OUT" on the back screen as a page; anything else, or a file of
  // the other screen (which a warning names), 0. On success the main window's title
  // becomes the path.
  int OpenFileByType(const std::string& path, int merge);
  // Opens a pattern file (empty path: the front screen's file path). Replace: asks 33032
  // when the pattern is modified; the loaded pattern with its groups and pictures replaces
  // the document's, the undo ring starts anew with it, the front screen's path and name
  // become the path. Merge: never asks; the loaded parts, pieces (numbers raised past the
  // document's), groups and pictures join the document's, the pattern is modified and keeps
  // its own path. A file of no known signature, or one that cannot be read whole, is
  // refused with the document unchanged (0), and a warning says what and why (a file that
  // does not exist is passed over in silence).
  int OpenXie(const std::string& path, int merge);
  // (tdocfil_page.cpp) Opens a page file into the current page (empty path: the page's file
  // path). The file is read whole first: a file of no known signature, or one that cannot
  // be read whole, is refused (0) with the page as it was, and a warning says why. Then the page is cleared (which
  // may ask 33033 or find its output still running: 0, nothing changed), takes the paths,
  // next item id and knife layouts read, its file path and name become the path, and its
  // undo ring starts anew with one unmodified snapshot; the back screen is redrawn.
  int OpenOut(const std::string& path);
  // Ctrl+arrow on the front screen: the previous (Left, Up) or next (Right, Down) .xie file
  // of the open pattern's folder, opened without merging. 1 when one was opened.
  int BrowseXieFolder(int arrowKey);
  // Command 32802: reopens the current file of the screen (the front screen asks 33032
  // about unsaved changes); 1 with the path in path and the title set, else 0.
  int RevertFile(std::string& path);

  // ---- save ----
  // Writes the pattern with its trailers (the reference-line groups whenever there are any:
  // the series word that keeps them is set for them); refused (0) for an empty pattern or a
  // pattern the format cannot hold. ask: asks 33005 before replacing an existing file. A
  // failed write leaves the file that was there, sounds the refusal tone and returns 0. On
  // success the undo ring starts anew with the saved pattern and the modified flags are
  // clear; the callers set the front screen's path.
  int SaveXie(const std::string& path, int ask);
  // (tdocfil_page.cpp) Writes the current page (signature and records) through a temporary
  // file; ask: asks 33005 before replacing an existing file. A failed write leaves the file
  // that was there, sounds the refusal tone, tells why and returns 0. On success the page
  // is unmodified and its undo ring starts anew with one snapshot; callers set its path.
  int SaveOut(const std::string& path, int ask);
  // F2: the front screen's name as the path ("vudorar.xie" in the current folder while
  // never saved), asking before replacing; on success the file path becomes it, and a
  // never-saved pattern's full path shows in the prompt pane and the title.
  void OnSaveXie();
  // F2 on the back screen: the page's name as the path (the data folder's "Qolm.out" while
  // never saved, the folder made when missing), asking before replacing; on success the
  // page's file path becomes it, and the default path shows as for OnSaveXie.
  void OnSaveOut();
  // F4: the Save dialog; on OK the data folder follows unless fixed, the file is written
  // without a further question and the path becomes the front screen's path, name and title.
  void OnSaveXieAs();
  // F4 on the back screen: as OnSaveXieAs for the current page; its file path, name and the
  // title become the chosen path.
  void OnSaveOutAs();

  // ---- backups ----
  // Slot 6: with backups on (option 0x10) and a pattern that is not empty, writes the
  // backup copy (signature, pattern block, two zero words) to BackupFilePath of the data
  // folder and the pattern's backup number, creating the "---" folder when missing. A
  // pattern without a number takes the settings' counter (which then moves on, 0..9999).
  // Failures are silent.
  void WriteBackup() override;

  // ---- imports and exports ----
  // The import commands by id, each with its file dialog. 32771: a ".DXF" file onto the
  // current screen, the DXF folder following the chosen file unless folders are fixed.
  // 32772: the page folder follows the chosen file the same way; while Ctrl is held the file
  // is shown as text. 32773 (front screen) and 32774: a USM3 or wire-cut file into the loose
  // lines. 32833 (front screen): a ".BMP" scan traced into the pattern, the scan folder
  // following the file unless folders are fixed, the mirror boxes preset from and written
  // back to options 0x1000 and 0x2000. 34114 (front screen): a ".BMP" file as a new
  // background picture, the picture folder following the file the same way.
  void OnImportFile(int commandId);

  // (tdocfil_dxf.cpp) The polylines of a DXF file in the settings' unit (and scan correction
  // with option 0x10000), or none when the file cannot be read or holds nothing usable; a
  // damaged file sounds the refusal tone, and a warning says why nothing came in (the line
  // of a bad number, lines ended by CR alone, a binary file, a block inserting itself, no
  // entity to import and what the file holds), and that the file names another unit than
  // the chosen one. The caller owns the chain. notice, when given, receives what the user
  // is to be told after the import is drawn: the entities left out by name and count, and
  // the unit line (empty when there is nothing to tell).
  TPolyline* ReadDxfFile(const std::string& path, std::string* notice = nullptr);
  // The file's polylines as a new reference-line group (colour 0x808080) at the end of the
  // groups; the view refits, the scene is redrawn and one undo snapshot is pushed. 1 when
  // anything came in.
  int ImportDxfFront(const std::string& path);
  // The file's polylines as outline paths (flags 8, item id 0) at the end of the current
  // page's paths; the view refits, the back screen is redrawn and one page snapshot is
  // pushed (a page without snapshots first records how it was, so one undo takes the
  // import out). 1 when anything came in.
  int ImportDxfBack(const std::string& path);
  // Commands 34208 and 34209: the current page's paths to "<data folder>DXF\NNN.DXF" of the
  // current size, in polyline or line form, the folder "DXF" found without regard to case
  // (the import's "dxf"). Nothing for a page without paths; the accepted tone when written
  // and the prompt pane says where, the refusal tone and a warning when the file cannot be
  // written.
  void ExportDxfPolylines();
  void ExportDxfLines();

  // (tdocfil_dat.cpp) The lines of a USM3 or wire-cut file, regenerated, drawn while the
  // front screen is shown and appended to the inner lines of the first part in file order;
  // one undo snapshot. A file that cannot be opened changes nothing; a damaged one is
  // refused whole with the refusal tone; a file that gives nothing is named in a warning
  // that says why. 1 when lines came in.
  int ImportUsm3(const std::string& path);
  int ImportDat(const std::string& path);
  // Command 34210: the graded lines of every visible part as arcs and lines, one file
  // "<data folder>NNN.dat" for the current size (with Ctrl for every size of the series).
  // Command 34211: the current page's paths as lines, for the current size. Both ask 33005
  // once before replacing files that exist; the accepted tone for each file written, the
  // refusal tone and a warning for one that cannot be written.
  void ExportDatArcs();
  void ExportDatArcsOfSizes(bool allSizes);  // the same, every size or the current one
  void ExportDatLines();

 private:
  // A pattern file read whole into a scratch pattern with its trailers.
  struct TLoadedXie;
  // The file's bytes into loaded; false when refused (loaded then holds nothing), with why.
  bool ParseXie(const std::string& nativePath, std::span<const uint8_t> bytes, TLoadedXie& loaded,
                const char*& why);
  // The loaded pattern (and its trailers) into the document, replacing or merging; 0 when
  // a merge is refused, with refused naming why.
  int ApplyLoadedXie(TLoadedXie& loaded, int merge, std::string& refused);
  // The view, panels and strip after a pattern was opened (layer: the reader's result).
  void AfterPatternOpened(int layer);
  // After an import: with display bit 0x800 the view fits all layers and the groups (front)
  // or the page's paths (back); otherwise it returns to the fit scale and origin.
  void FitViewAfterImport(bool backScreen);
  void ExportDxf(bool lineForm);
  // The notice of ReadDxfFile in an information box (nothing for an empty one).
  static void TellDxfNotice(const std::string& notice);
  // The lines of an imported USM3 or wire-cut file into the first part (both importers).
  int TakeImportedLines(TLine* lines);
};
