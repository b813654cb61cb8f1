# The files shipped beside the programs (settings, language files), copied into the program
# folder at configuration time with the layout they have under the calling folder's data/
# (data/Data/config.ini becomes <program folder>/Data/config.ini).
#
# px_add_program_files([SETTINGS file ...] [FILES file ...])
#   SETTINGS are the user's once there (the programs write them): copied only when missing, so a
#   build never overwrites what a run changed. FILES (language files, pictures read at run time)
#   follow the sources.
function(px_add_program_files)
  cmake_parse_arguments(ARG "" "" "SETTINGS;FILES" ${ARGN})
  foreach(file IN LISTS ARG_SETTINGS)
    if(NOT EXISTS ${PX_PROGRAM_DIR}/${file})
      configure_file(data/${file} ${PX_PROGRAM_DIR}/${file} COPYONLY)
    endif()
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    configure_file(data/${file} ${PX_PROGRAM_DIR}/${file} COPYONLY)
  endforeach()
endfunction()

# px_add_program_pictures(TARGET FOLDER folder PICTURES a.pxpic ...)
#   Pictures the programs read from files at run time (backgrounds, skins): drawn by pxpic at
#   build time into <program folder>/<folder>, by the custom target TARGET that the programs and
#   tests which read them depend on.
function(px_add_program_pictures target)
  cmake_parse_arguments(ARG "" "FOLDER" "PICTURES" ${ARGN})
  set(descriptions)
  foreach(picture IN LISTS ARG_PICTURES)
    get_filename_component(path ${picture} ABSOLUTE)
    list(APPEND descriptions ${path})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND pxpic --output ${PX_PROGRAM_DIR}/${ARG_FOLDER} ${descriptions}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS pxpic ${descriptions}
    COMMENT "Drawing ${ARG_FOLDER}/ pictures for ${target}")
  add_custom_target(${target} DEPENDS ${stamp})
endfunction()
