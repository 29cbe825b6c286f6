// The look of the main window's queue: its header's colours and the selected row's, every option
// of the style record on, one-pixel border, both scroll bars. The window, the skin gallery's demo
// of the queue and the scrolling bench draw the same list from it.
#pragma once

#include "quillon/skin/vel_SkinList.h"

inline constexpr stListStyle kQueueListStyle = {kListStyleHeaderColours,
                                                RGB(238, 237, 237),
                                                RGB(183, 184, 183),
                                                RGB(64, 64, 64),
                                                kListStyleAllOptions,
                                                1,
                                                0,
                                                0,
                                                RGB(231, 241, 254)};
