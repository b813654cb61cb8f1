// Ids of the toolkit's own resources (script ui.pxrc). A program that shows toolkit windows
// carries the script in its table (FROM ostrel_ui), so these ids are taken in every such program.
#pragma once

// The drawing layer: three 9-pixel glyphs on a magenta mask.
#define IDB_GUI_DRAW_LAYER 434
