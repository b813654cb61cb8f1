# Resources of programs: pictures drawn at build time by pxpic, then every resource script of
# the program compiled by pxrc into one source whose table registers itself at start-up.
#
# px_add_resource_scripts(LIBRARY SOURCES a.pxrc ... [PICTURES p.pxpic ...])
#   Declares once what a library contributes to the resource table of every program (and test)
#   that links it: its scripts and the pictures they name. Declare before the programs' folders
#   take them (the top level adds libraries first).
#
# px_add_resources(TARGET [FROM library ...] [SOURCES a.pxrc ...] [PICTURES p.pxpic ...])
#   Compiles the scripts the FROM libraries declared, then the target's own, into the target.
#   CMake does not pass such lists on through links: name every library whose windows the target
#   shows. The scripts of one program are compiled together, so an id used twice for one kind of
#   resource fails the build even across scripts. FILE names in the scripts are the pictures the
#   PICTURES files draw (one folder per program: picture names are unique in a program). The
#   target must link the platform layer (px::base at least).
# The window layer's headers: their constants marked "template style ..." are the styles the
# scripts may use (names, values and what is implemented come from there, never from pxrc).
set(PX_TEMPLATE_STYLE_HEADERS
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser_controls.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/winuser_dialogs.h
  ${PROJECT_SOURCE_DIR}/platform/win/include/commctrl.h)

function(px_add_resource_scripts library)
  cmake_parse_arguments(ARG "" "" "SOURCES;PICTURES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "px_add_resource_scripts(${library}): no SOURCES")
  endif()
  foreach(kind SOURCES PICTURES)
    set(paths)
    foreach(source IN LISTS ARG_${kind})
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND paths ${path})
    endforeach()
    set_property(TARGET ${library} PROPERTY PX_RESOURCE_${kind} ${paths})
  endforeach()
endfunction()

function(px_add_resources target)
  cmake_parse_arguments(ARG "" "" "FROM;SOURCES;PICTURES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(pictures ${dir}/pictures)
  set(scripts)
  set(descriptions)
  foreach(library IN LISTS ARG_FROM)
    if(NOT TARGET ${library})
      message(FATAL_ERROR "px_add_resources(${target}): no library ${library}")
    endif()
    get_target_property(library_scripts ${library} PX_RESOURCE_SOURCES)
    if(NOT library_scripts)
      message(FATAL_ERROR "px_add_resources(${target}): ${library} declares no resource scripts "
                          "(px_add_resource_scripts), or is declared after ${target}")
    endif()
    get_target_property(library_pictures ${library} PX_RESOURCE_PICTURES)
    list(APPEND scripts ${library_scripts})
    if(library_pictures)
      list(APPEND descriptions ${library_pictures})
    endif()
  endforeach()
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND scripts ${path})
  endforeach()
  foreach(source IN LISTS ARG_PICTURES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND descriptions ${path})
  endforeach()
  list(REMOVE_DUPLICATES scripts)
  list(REMOVE_DUPLICATES descriptions)
  if(NOT scripts)
    message(FATAL_ERROR "px_add_resources(${target}): no scripts")
  endif()
  set(styles)
  foreach(header IN LISTS PX_TEMPLATE_STYLE_HEADERS)
    list(APPEND styles --styles ${header})
  endforeach()
  set(drawn)
  if(descriptions)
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
