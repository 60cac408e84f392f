// The console kit: text screen output, keys, pick list, field editor, help pages and
// the display check. Everything draws into platform display memory; keys come from the
// platform BIOS keyboard service. This header only gathers the kit's parts.
#pragma once

#include "console/display_check.h"
#include "console/field_editor.h"
#include "console/help_pages.h"
#include "console/keys.h"
#include "console/pick_list.h"
#include "console/text_output.h"
