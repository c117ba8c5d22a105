// The numbered texts: every status text of a command and every prompt, question and message
// that goes by a number is where the program looks for it, so no pane goes blank and no
// Yes/No box asks nothing. The texts are listed in data/numbered_texts.txt; the ids the code
// names are read from the program's sources.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "resources/menus.h"
#include "resources/qolm_resources.h"

namespace {

namespace fs = std::filesystem;

struct TNumbered {
  bool status;   // a command's status text, else a text that goes by the number
  int id;
  std::string text;
};

std::vector<TNumbered> ReadNumberedTexts() {
  std::vector<TNumbered> rows;
  std::ifstream in(std::string(QOLM_TEST_DATA) + "/numbered_texts.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, id, text;
    std::getline(fields, kind, '\t');
    std::getline(fields, id, '\t');
    std::getline(fields, text);
    for (std::size_t at; (at = text.find("\\t")) != std::string::npos;) text.replace(at, 2, "\t");
    rows.push_back({kind == "status", std::stoi(id), text});
  }
  return rows;
}

std::string WithoutLineComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i == text.size()) break;
    }
    out += text[i];
  }
  return out;
}

// The program's own sources (not the tests, benchmarks or fuzz targets), comments removed.
std::string ProgramSources() {
  std::string all;
  const fs::path root(QOLM_SOURCE_DIR);
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name == "tests" || name == "bench" || name == "fuzz" || name.rfind("build", 0) == 0 ||
        name[0] == '.')
      continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      all += WithoutLineComments(text.str());
      all += '\n';
    }
  }
  return all;
}

const std::string& Sources() {
  static const std::string sources = ProgramSources();
  return sources;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The numbers 32000 to 34999 that stand as words of their own; with a prefix, only those
// that follow a word starting with it and " = ".
std::set<int> NamedIds(const std::string& prefix = {}) {
  const std::string& s = Sources();
  std::set<int> ids;
  for (std::size_t i = 0; i + 5 <= s.size(); ++i) {
    if (s[i] != '3' || s[i + 1] < '2' || s[i + 1] > '4' || (i > 0 && IsWordChar(s[i - 1]))) continue;
    bool digits = true;
    for (std::size_t k = 1; k < 5; ++k) digits = digits && std::isdigit(static_cast<unsigned char>(s[i + k])) != 0;
    if (!digits || (i + 5 < s.size() && IsWordChar(s[i + 5]))) continue;
    if (!prefix.empty()) {
      if (i < 3 || s.compare(i - 3, 3, " = ") != 0) continue;
      std::size_t start = i - 3;
      while (start > 0 && IsWordChar(s[start - 1])) --start;
      if (s.compare(start, prefix.size(), prefix) != 0) continue;
    }
    ids.insert(std::stoi(s.substr(i, 5)));
  }
  return ids;
}

// The text of the command's item in any menu of the resources ("" when none has one).
std::string AnyMenuText(int id) {
  for (const TMenuResource& m : Resources().menus) {
    const std::string text = MenuItemText(m.id, id);
    if (!text.empty()) return text;
  }
  return {};
}

std::string MenuLabel(std::string text) {
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.erase(tab);
  return text;
}

class NumberedTexts : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetResources(&QolmResources()); }
  void TearDown() override { SetResources(previous_); }
  static std::string Table(int id, bool* found) {
    std::string text = LoadString(id, found);
    // A status text ends where a tool tip would begin.
    if (const std::size_t nl = text.find('\n'); nl != std::string::npos) text.erase(nl);
    return text;
  }
  const TResourceSet* previous_ = nullptr;
};

TEST_F(NumberedTexts, EveryCommandHasItsStatusText) {
  int checked = 0;
  for (const TNumbered& row : ReadNumberedTexts()) {
    if (!row.status) continue;
    bool found = false;
    EXPECT_EQ(Table(row.id, &found), row.text) << row.id;
    EXPECT_TRUE(found) << row.id;
    ++checked;
  }
  EXPECT_GT(checked, 90);
}

// A text the code asks for by its number is in the string table (or it is the command's menu
// text); a text the code never asks for by number stands in the code as it is.
TEST_F(NumberedTexts, EveryNumberedTextIsWhereTheCodeLooksForIt) {
  const std::string& sources = Sources();
  const std::set<int> named = NamedIds();
  ASSERT_GT(named.size(), 300u);
  int checked = 0;
  for (const TNumbered& row : ReadNumberedTexts()) {
    if (row.status) continue;
    ++checked;
    if (AnyMenuText(row.id) == MenuLabel(row.text)) continue;
    bool found = false;
    const std::string inTable = Table(row.id, &found);
    if (found) {
      // The status text of a command is not its menu text; anything else must match.
      if (AnyMenuText(row.id).empty()) {
        EXPECT_EQ(inTable, row.text) << row.id;
      }
      continue;
    }
    if (named.count(row.id) != 0) ADD_FAILURE() << row.id << " " << row.text << ": named by the code, not in the string table";
    else EXPECT_NE(sources.find(row.text), std::string::npos) << row.id << " " << row.text;
  }
  EXPECT_GT(checked, 250);
}

// Every prompt and question the code names by a constant has a text.
TEST_F(NumberedTexts, EveryPromptAndQuestionConstantHasAText) {
  std::set<int> ids = NamedIds("kPrompt");
  ids.merge(NamedIds("kAsk"));
  ASSERT_GT(ids.size(), 40u);
  for (int id : ids) {
    bool found = false;
    EXPECT_NE(Table(id, &found), "") << id;
    EXPECT_TRUE(found) << id;
  }
}

// Every command of the main menu and of the back screen's menu shows a status text while it
// is highlighted.
TEST_F(NumberedTexts, EveryMenuCommandHasAStatusText) {
  int checked = 0;
  for (const TMenuResource& m : Resources().menus) {
    if (m.id != kMainMenuId && m.id != kBackMenuId) continue;
    for (const TMenuRow& row : m.rows) {
      if (row.id == 0 || (row.flags & (MenuPopup | MenuSeparator | MenuEnd)) != 0) continue;
      EXPECT_NE(Table(row.id, nullptr), "") << row.id << " " << row.text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
