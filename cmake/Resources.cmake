# Resources of programs: pictures drawn at build time by pxpic, then every resource script of
# the program compiled by pxrc into one source whose table registers itself at start-up.
#
# px_add_resources(TARGET SOURCES a.pxrc [b.pxrc ...] [PICTURES p.pxpic ...])
#   The scripts of one program are compiled together, so an id used twice for one kind of
#   resource fails the build even across scripts. FILE names in the scripts are the pictures the
#   PICTURES files draw. The target must link the platform layer (px::base at least).
# The window layer's headers: their constants marked "template style ..." are the styles the
# scripts may use (names, values and what is implemented come from there, never from pxrc).
set(PX_TEMPLATE_STYLE_HEADERS
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser_controls.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser_dialogs.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/commctrl.h)

function(px_add_resources target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PICTURES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(pictures ${dir}/pictures)
  set(scripts)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND scripts ${path})
  endforeach()
  set(styles)
  foreach(header IN LISTS PX_TEMPLATE_STYLE_HEADERS)
    list(APPEND styles --styles ${header})
  endforeach()
  set(drawn)
  if(ARG_PICTURES)
    set(descriptions)
    foreach(source IN LISTS ARG_PICTURES)
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND descriptions ${path})
    endforeach()
    set(drawn ${dir}/pictures.stamp)
    add_custom_command(OUTPUT ${drawn}
      COMMAND pxpic --output ${pictures} ${descriptions}
      COMMAND ${CMAKE_COMMAND} -E touch ${drawn}
      DEPENDS pxpic ${descriptions}
      COMMENT "Drawing the pictures of ${target}"
      VERBATIM)
  endif()
  add_custom_command(OUTPUT ${dir}/resources.cpp
    COMMAND pxrc --output ${dir}/resources.cpp --depfile ${dir}/resources.d --pictures ${pictures}
            --version ${PROJECT_VERSION} ${styles} ${scripts}
    DEPENDS pxrc ${scripts} ${drawn} ${PX_TEMPLATE_STYLE_HEADERS}
    DEPFILE ${dir}/resources.d
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/resources.cpp)
endfunction()
