#pragma once
// The standard controls: label, text box, combo box, list box, option button
// and command button.
#include "toolkit/combo_box.h"
#include "toolkit/command_button.h"
#include "toolkit/edit_line.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/option_button.h"
#include "toolkit/text_box.h"
