# `cmake --install build --prefix DIR` lays the program out as one self-contained folder
# DIR, the same layout as the build's bin/: the programs, and beside them qdc/, fonts/,
# help/, icons/, the sample dictionary +Poetry, the settings file and a desktop entry.
# Included last, so that the program targets exist.
set(TUDIEN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

set(TUDIEN_INSTALL_HAS_PROGRAM OFF)
if(TARGET tudien)
  install(TARGETS tudien RUNTIME DESTINATION .)
  set(TUDIEN_INSTALL_HAS_PROGRAM ON)
endif()
if(TARGET tudien-tool)
  # The full tool, which tudien-tool runs for import and search, beside it.
  install(TARGETS tudien-tool tudien-tool-full RUNTIME DESTINATION .)
endif()

install(DIRECTORY ${TUDIEN_DATA_DIR}/qdc/ DESTINATION qdc FILES_MATCHING PATTERN "*.qdc")
if(EXISTS ${TUDIEN_DATA_DIR}/help)
  install(DIRECTORY ${TUDIEN_DATA_DIR}/help/ DESTINATION help PATTERN CMakeLists.txt EXCLUDE)
endif()
install(FILES
  ${TUDIEN_DATA_DIR}/icons/tudien.svg
  ${TUDIEN_DATA_DIR}/icons/tudien.png
  ${TUDIEN_DATA_DIR}/icons/tudien-48.png
  DESTINATION icons)
install(DIRECTORY DESTINATION fonts)

# The rest is decided while installing: the prefix that `--prefix` gives is known only
# then, and a dictionary or settings file left by an earlier install belongs to the user.
install(CODE "
  set(TUDIEN_BIN_DIR [[${TUDIEN_BIN_DIR}]])
  set(TUDIEN_DATA_DIR [[${TUDIEN_DATA_DIR}]])
  set(TUDIEN_MAKE_SAMPLE [[$<TARGET_FILE:tudien_make_sample>]])
  set(TUDIEN_INSTALL_HAS_PROGRAM ${TUDIEN_INSTALL_HAS_PROGRAM})
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallFolder.cmake)
