# Tests of resources, menus, the dialog manager and message boxes, each with the test program's
# resources (tests/resources) compiled in.
set(PX_WIN_TEST_RESOURCES SOURCES tests/resources/test.pxrc PICTURES tests/resources/test.pxpic)

px_add_test(px_win_resources_test SOURCES tests/resources_test.cpp LIBS px_win_internal px_ui_testing)
px_add_resources(px_win_resources_test ${PX_WIN_TEST_RESOURCES})
# GDI+ pictures, among them a PNG resource read through a stream.
px_add_test(px_win_gdiplus_test SOURCES tests/gdiplus_test.cpp LIBS px_win_internal)
px_add_resources(px_win_gdiplus_test ${PX_WIN_TEST_RESOURCES})
px_add_test(px_win_menus_test SOURCES tests/menus_test.cpp LIBS px::win)
px_add_resources(px_win_menus_test ${PX_WIN_TEST_RESOURCES})
px_add_test(px_win_dialog_test SOURCES tests/dialog_test.cpp tests/dialog_keyboard_test.cpp
  LIBS px_win_internal px_ui_testing)
px_add_resources(px_win_dialog_test ${PX_WIN_TEST_RESOURCES})
# A sample dialog on the sdl backend under Xvfb; its picture lands in the test folder.
px_add_test(px_win_dialog_gui_test SOURCES tests/dialog_gui_test.cpp LIBS px_win_internal px_ui_testing LABELS gui)
px_add_resources(px_win_dialog_gui_test ${PX_WIN_TEST_RESOURCES})
px_add_test(px_win_ui_testing_test SOURCES tests/ui_testing_test.cpp LIBS px_win_internal px_ui_testing)
px_add_resources(px_win_ui_testing_test ${PX_WIN_TEST_RESOURCES})
# The menu loop and bar, placement, accelerators and the menu seam.
px_add_test(px_win_menu_loop_test SOURCES tests/menu_loop_test.cpp LIBS px_win_internal px_ui_testing)
px_add_resources(px_win_menu_loop_test ${PX_WIN_TEST_RESOURCES})
# The file and folder choosers over a temporary volume table, driven and scripted.
px_add_test(px_win_choosers_test SOURCES tests/choosers_test.cpp LIBS px_win_internal px_ui_testing px_base_testing)
