// Every question, warning and notice of the program: a string-table text shown with the
// caption and buttons of a kind (33006 asks Yes or No, 33007 warns, 33008 informs, 0 a
// plain notice, any other id its own string as the caption).
#pragma once

#include <string_view>

inline constexpr int kBoxAsk = 33006;
inline constexpr int kBoxWarn = 33007;
inline constexpr int kBoxInform = 33008;

// Shows text with the kind's caption and style; 1 when the answer is the kind's expected
// button (Yes for 33006, else OK), else 0.
int MessageBoxKind(int kind, std::string_view utf8Text);
// The string-table text of textId (empty when the table has none) through MessageBoxKind.
int MessageBoxId(int textId, int kind);
