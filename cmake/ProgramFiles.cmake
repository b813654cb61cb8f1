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
