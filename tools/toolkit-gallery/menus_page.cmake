# Page "menus" (menus_page.cpp) and its gui test on the sdl backend under Xvfb, which saves
# screenshots/toolkit_menus.png with the View pop-up open. The page shows the toolkit's sample
# menus: the gallery takes ostrel_ui_testing's resources too.
target_sources(toolkit_gallery_pages PRIVATE ${CMAKE_CURRENT_LIST_DIR}/menus_page.cpp)
target_link_libraries(toolkit_gallery_pages PUBLIC ostrel_ui_testing)

px_add_test(toolkit_gallery_menus_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/toolkit_gallery_menus_test.cpp
  LIBS toolkit_gallery_pages px_ui_x_screen LABELS gui)
px_add_resources(toolkit_gallery_menus_gui_test FROM ostrel_ui ostrel_ui_testing SOURCES gallery.pxrc)
