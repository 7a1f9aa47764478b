// SPDX-License-Identifier: MIT
#pragma once
// toolkit/controls: the control base and one file per control. They draw
// into the toolkit's screen and take its terminal's keys; the window that
// holds them is reached through ControlOwner, declared here, so they never
// include forms/. May include terminal.h, text/, the screen and the error
// type; never curses, and never a file.
// The standard controls: label, text box, combo box, list box, option button
// and command button.
#include "toolkit/controls/combo_box.h"
#include "toolkit/controls/command_button.h"
#include "toolkit/controls/edit_line.h"
#include "toolkit/controls/item_list.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/list_box.h"
#include "toolkit/controls/option_button.h"
#include "toolkit/controls/text_box.h"
