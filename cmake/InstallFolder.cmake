# Run by `cmake --install` after Install.cmake set TUDIEN_BIN_DIR, TUDIEN_DATA_DIR,
# TUDIEN_MAKE_SAMPLE and TUDIEN_INSTALL_HAS_PROGRAM.

# The folder as the desktop entry names it, and where files go now (DESTDIR stages).
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(target "$ENV{DESTDIR}${prefix}")

# A font that covers Vietnamese, for systems without one (free licence, shipped with it).
set(dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(EXISTS "${dejavu}")
  file(INSTALL "${dejavu}" DESTINATION "${prefix}/fonts")
  foreach(licence /usr/share/doc/fonts-dejavu-core/copyright /usr/share/doc/fonts-dejavu/copyright)
    if(EXISTS "${licence}")
      file(INSTALL "${licence}" DESTINATION "${prefix}/licenses" RENAME DejaVu.txt)
      break()
    endif()
  endforeach()
endif()

# The sample dictionary, unless the folder already holds the user's own copy of it.
if(EXISTS "${target}/+Poetry")
  message(STATUS "Keeping: ${target}/+Poetry")
elseif(NOT EXISTS "${TUDIEN_BIN_DIR}/+Poetry/qdidx.dic")
  message(FATAL_ERROR "${TUDIEN_BIN_DIR}/+Poetry is missing: build the project before installing it")
else()
  file(INSTALL "${TUDIEN_BIN_DIR}/+Poetry" DESTINATION "${prefix}")
endif()

# "Formated" for the sample, added to the user's settings only when missing.
set(settings "${target}/tudien.ini")
message(STATUS "Settings: ${settings}")
file(MAKE_DIRECTORY "${target}")
execute_process(COMMAND "${TUDIEN_MAKE_SAMPLE}" --settings "${settings}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot write ${settings}")
endif()

# The desktop entry points into the folder. Exec takes a quoted argument whose reserved
# characters are escaped, and every value then escapes its backslashes once more.
function(tudien_desktop_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
function(tudien_desktop_argument value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  foreach(reserved "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" value "${value}")
  endforeach()
  tudien_desktop_string("${value}" value)
  string(REPLACE "%" "%%" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

if(TUDIEN_INSTALL_HAS_PROGRAM)
  tudien_desktop_argument("${prefix}/tudien" TUDIEN_DESKTOP_EXEC)
  tudien_desktop_string("${prefix}" TUDIEN_DESKTOP_PATH)
  tudien_desktop_string("${prefix}/icons/tudien.png" TUDIEN_DESKTOP_ICON)
  message(STATUS "Installing: ${target}/tudien.desktop")
  configure_file("${TUDIEN_DATA_DIR}/desktop/tudien.desktop" "${target}/tudien.desktop" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/tudien.desktop")
endif()
