# Run by cpack before it packs the staged install (CPACK_PRE_BUILD_SCRIPTS): moves the flat
# program folder usr/bin to usr/${CPACK_QUILLON_PROGRAM_DIR}, leaves relative links usr/bin/quillon (the launcher)
# and usr/bin/quillon-cli, and points the desktop entry at the first. The programs find their
# libraries and data through $ORIGIN and their own resolved path, so the move changes nothing
# for them.
file(GLOB stages LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(stage IN LISTS stages)
  if(NOT IS_DIRECTORY "${stage}/usr/bin")
    continue()
  endif()
  get_filename_component(parent "${stage}/usr/${CPACK_QUILLON_PROGRAM_DIR}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(RENAME "${stage}/usr/bin" "${stage}/usr/${CPACK_QUILLON_PROGRAM_DIR}")
  file(MAKE_DIRECTORY "${stage}/usr/bin")
  file(CREATE_LINK ../${CPACK_QUILLON_PROGRAM_DIR}/loader "${stage}/usr/bin/quillon" SYMBOLIC)
  file(CREATE_LINK ../${CPACK_QUILLON_PROGRAM_DIR}/quillon-cli "${stage}/usr/bin/quillon-cli"
       SYMBOLIC)
  set(entry "${stage}/usr/share/applications/quillon.desktop")
  if(EXISTS "${entry}")
    file(READ "${entry}" text)
    string(REPLACE "/usr/bin/loader" "/usr/bin/quillon" text "${text}")
    file(WRITE "${entry}" "${text}")
  endif()
endforeach()
