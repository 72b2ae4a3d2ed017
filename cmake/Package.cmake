# The system layout, as the install component "system", and the Debian package made of it.
#
#   cmake --install build --component system --prefix /usr   (DESTDIR stages it)
#   cd build && cpack -G DEB                                   gives tudien_<version>_<arch>.deb
#
#   /usr/bin/tudien, /usr/bin/tudien-tool
#   /usr/lib/tudien/tudien-tool-full                 which tudien-tool runs for import
#   /usr/share/tudien/{qdc,help,+Poetry,tudien.ini}   shipped data; the program copies the
#                                                      sample and its settings to the user
#   /usr/share/applications/tudien.desktop, /usr/share/icons/hicolor/*/apps/tudien.*,
#   /usr/share/metainfo/, /usr/share/man/man1/, /usr/share/bash-completion/completions/,
#   /usr/share/doc/tudien/{copyright,changelog.gz}
#
# Its rules are EXCLUDE_FROM_ALL, so that a plain `cmake --install` stays the portable
# folder of Install.cmake. Included after Install.cmake, when the program targets exist.

# The system layout is a Linux desktop's; elsewhere the portable folder is the install.
if(NOT UNIX OR APPLE)
  return()
endif()

set(TUDIEN_HOMEPAGE "https://github.com/tudien/tudien" CACHE STRING
  "The project's web address, named by the package and its metainfo")
set(TUDIEN_PACKAGE_MAINTAINER "tudien maintainers <tudien@example.org>" CACHE STRING
  "The Debian package's maintainer")
# The README's pictures, as the web shows the repository's files.
string(REPLACE "https://github.com/" "https://raw.githubusercontent.com/" TUDIEN_HOMEPAGE_RAW
  "${TUDIEN_HOMEPAGE}/main")

set(TUDIEN_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(TUDIEN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TUDIEN_PACKAGE_OUTPUTS)

# Manual pages, from their scdoc sources.
find_program(TUDIEN_SCDOC scdoc)
if(NOT TUDIEN_SCDOC)
  message(FATAL_ERROR "scdoc, which makes the manual pages, is missing: run scripts/deps.sh "
    "or apt install scdoc")
endif()
find_program(TUDIEN_GZIP gzip REQUIRED)
foreach(page tudien.1 tudien-tool.1)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.scd)
  set(output ${TUDIEN_PACKAGE_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TUDIEN_PACKAGE_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\" && \"$3\" -9nf \"$2\""
      ${TUDIEN_SCDOC} ${source} ${TUDIEN_PACKAGE_DIR}/man/${page} ${TUDIEN_GZIP}
    DEPENDS ${source}
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND TUDIEN_PACKAGE_OUTPUTS ${output})
endforeach()

# The icon at every size of the hicolor theme, drawn from its SVG.
add_executable(tudien_render_icon ${TUDIEN_DATA_DIR}/icons/RenderIcon.cpp)
target_link_libraries(tudien_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(tudien_render_icon PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${TUDIEN_PACKAGE_DIR}
  AUTOMOC OFF)
set(icons)
foreach(size ${TUDIEN_ICON_SIZES})
  list(APPEND icons ${TUDIEN_PACKAGE_DIR}/icons/${size}x${size}/apps/tudien.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  # A leak checker of a sanitized build has nothing to say about a build step.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:tudien_render_icon> ${TUDIEN_DATA_DIR}/icons/tudien.svg
    ${TUDIEN_PACKAGE_DIR}/icons ${TUDIEN_ICON_SIZES}
  DEPENDS tudien_render_icon ${TUDIEN_DATA_DIR}/icons/tudien.svg
  COMMENT "Icons for the hicolor theme"
  VERBATIM)
list(APPEND TUDIEN_PACKAGE_OUTPUTS ${icons})

# The settings shipped beside the sample: "Formated" for Poetry, as the portable install has.
set(settings ${TUDIEN_PACKAGE_DIR}/tudien.ini)
add_custom_command(OUTPUT ${settings}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${settings}
  COMMAND tudien_make_sample --settings ${settings}
  DEPENDS tudien_make_sample
  COMMENT "Settings of the shipped sample"
  VERBATIM)
list(APPEND TUDIEN_PACKAGE_OUTPUTS ${settings})

# The Debian changelog, compressed as policy asks.
configure_file(${TUDIEN_DATA_DIR}/package/changelog ${TUDIEN_PACKAGE_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${TUDIEN_PACKAGE_DIR}/changelog.gz
  COMMAND ${TUDIEN_GZIP} -9nkf ${TUDIEN_PACKAGE_DIR}/changelog
  DEPENDS ${TUDIEN_PACKAGE_DIR}/changelog
  VERBATIM)
list(APPEND TUDIEN_PACKAGE_OUTPUTS ${TUDIEN_PACKAGE_DIR}/changelog.gz)

add_custom_target(tudien_package_files ALL DEPENDS ${TUDIEN_PACKAGE_OUTPUTS})

# The desktop entry starts the program from the PATH and takes the icon from the theme.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${TUDIEN_DATA_DIR}/desktop/tudien.desktop)
file(READ ${TUDIEN_DATA_DIR}/desktop/tudien.desktop desktop)
string(REGEX REPLACE "Path=[^\n]*\n" "" desktop "${desktop}")
set(TUDIEN_DESKTOP_EXEC tudien)
set(TUDIEN_DESKTOP_ICON tudien)
file(CONFIGURE OUTPUT ${TUDIEN_PACKAGE_DIR}/tudien.desktop CONTENT "${desktop}" @ONLY)
configure_file(${TUDIEN_DATA_DIR}/desktop/io.github.tudien.tudien.metainfo.xml
  ${TUDIEN_PACKAGE_DIR}/io.github.tudien.tudien.metainfo.xml @ONLY)
configure_file(${TUDIEN_DATA_DIR}/package/copyright ${TUDIEN_PACKAGE_DIR}/copyright @ONLY)

# The rules of the system component.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(system COMPONENT system EXCLUDE_FROM_ALL)
set(share share/tudien)
foreach(program tudien tudien-tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin ${system})
  endif()
endforeach()
# Not a command of its own: tudien-tool looks for it in ../lib/tudien/.
if(TARGET tudien-tool-full)
  install(TARGETS tudien-tool-full RUNTIME DESTINATION lib/tudien ${system})
endif()
install(DIRECTORY ${TUDIEN_DATA_DIR}/qdc/ DESTINATION ${share}/qdc ${system}
  FILES_MATCHING PATTERN "*.qdc")
install(DIRECTORY ${TUDIEN_DATA_DIR}/help/ DESTINATION ${share}/help ${system}
  PATTERN CMakeLists.txt EXCLUDE)
install(DIRECTORY ${TUDIEN_BIN_DIR}/+Poetry DESTINATION ${share} ${system})
install(FILES ${settings} DESTINATION ${share} ${system})
install(FILES ${TUDIEN_PACKAGE_DIR}/tudien.desktop DESTINATION share/applications ${system})
foreach(size ${TUDIEN_ICON_SIZES})
  install(FILES ${TUDIEN_PACKAGE_DIR}/icons/${size}x${size}/apps/tudien.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps ${system})
endforeach()
install(FILES ${TUDIEN_DATA_DIR}/icons/tudien.svg
  DESTINATION share/icons/hicolor/scalable/apps ${system})
install(FILES ${TUDIEN_PACKAGE_DIR}/io.github.tudien.tudien.metainfo.xml
  DESTINATION share/metainfo ${system})
install(FILES ${TUDIEN_PACKAGE_DIR}/man/tudien.1.gz ${TUDIEN_PACKAGE_DIR}/man/tudien-tool.1.gz
  DESTINATION share/man/man1 ${system})
install(FILES ${TUDIEN_DATA_DIR}/completion/tudien-tool
  DESTINATION share/bash-completion/completions ${system})
install(FILES ${TUDIEN_PACKAGE_DIR}/copyright ${TUDIEN_PACKAGE_DIR}/changelog.gz
  DESTINATION share/doc/tudien ${system})
# Folders made on the way to a file get their mode through the umask; a package wants
# 0755 whatever the umask of the one who builds it.
set(folders . bin lib lib/tudien share share/tudien share/applications share/icons share/icons/hicolor
  share/metainfo share/man share/man/man1 share/bash-completion
  share/bash-completion/completions share/doc share/doc/tudien)
foreach(size ${TUDIEN_ICON_SIZES} scalable)
  if(NOT size STREQUAL "scalable")
    set(size ${size}x${size})
  endif()
  list(APPEND folders share/icons/hicolor/${size} share/icons/hicolor/${size}/apps)
endforeach()
install(CODE "
  foreach(folder ${folders})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    if(IS_DIRECTORY \"\${path}\")
      file(CHMOD \"\${path}\" DIRECTORY_PERMISSIONS \${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
  endforeach()
" ${system})

# The Debian package: the system component alone, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tudien)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TUDIEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vietnamese dictionary program for the desktop")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};tudien;system;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what the binaries need: the font that covers Vietnamese, which the portable
# folder carries a copy of.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TUDIEN_HOMEPAGE}")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tudien keeps a shelf of dictionaries. It shows the words of one of them in
Vietnamese collation order, jumps to the nearest word as you type, and shows
the selected entry's definition in a rich text editor where it can be edited
and saved. Entries can be added, renamed, deleted and brought back; files can
be attached to entries; a dictionary can carry a password; a wildcard search
lists matching words; and a built-in Vietnamese keyboard turns letters plus
digit keys into Vietnamese letters.

The command-line companion tudien-tool creates, imports, exports, looks up and
checks dictionaries.")
include(CPack)
