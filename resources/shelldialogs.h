// Dialog templates of the shell: the About box (101), the help text dialog (102) and the
// front-screen setup dialog (521), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kAboutTemplateId = 101;
inline constexpr int kHelpTemplateId = 102;
inline constexpr int kNewDrwTemplateId = 521;

// About box.
inline constexpr int kAboutLogo = 150;      // our own drawing (window class "TLOGO")
inline constexpr int kAboutProduct = 2071;
inline constexpr int kAboutVersion = 2072;
inline constexpr int kAboutNotice = 2073;
inline constexpr int kAboutMaker = 2074;    // two lines
inline constexpr int kAboutBuild = 2070;
inline constexpr int kAboutAddress = 2191;  // the web link (window class "TLINK")

// Help text dialog.
inline constexpr int kHelpEdit = 2000;
inline constexpr int kHelpPrint = 2053;

// Front-screen setup dialog.
inline constexpr int kNewDrwWidth = 2001;
inline constexpr int kNewDrwHeight = 2002;
inline constexpr int kNewDrwArea = 2061;

// Window classes of the About box's own controls; the dialog registers them itself.
inline constexpr const char* kLinkClass = "TLINK";
inline constexpr const char* kLogoClass = "TLOGO";

const TDialogTemplate& AboutTemplate();
const TDialogTemplate& HelpTemplate();
const TDialogTemplate& NewDrwTemplate();
// The three, for the program's resource set.
std::span<const TDialogTemplate* const> ShellDialogTemplates();
