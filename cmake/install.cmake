# Installing zerath like any Linux program, and its Debian package:
#   cmake --install build [--prefix P]
#   (cd build && cpack -G DEB)
# The programs go to bin/, the manual pages to share/man, the desktop entry
# and the icon (drawn at build time by zerath-icon) to share/applications
# and share/icons/hicolor.
if(CMAKE_CROSSCOMPILING)
  return()  # the icon is drawn by a program of this build, run on this machine
endif()
include(GNUInstallDirs)

# --- the icon, drawn with the program's raster and font -----------------------------
add_executable(zerath-icon ${CMAKE_SOURCE_DIR}/tools/icon/icon.cpp ${CMAKE_SOURCE_DIR}/tools/icon/main.cpp)
target_include_directories(zerath-icon PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(zerath-icon PRIVATE zerath_display zerath_png zerath_warnings)

set(ZERATH_ICON_SIZES 16 32 48 64 128 256)
set(zerath_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(zerath_icon_files "")
foreach(size ${ZERATH_ICON_SIZES})
  list(APPEND zerath_icon_files ${zerath_icon_dir}/zerath-${size}.png)
endforeach()
add_custom_command(OUTPUT ${zerath_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zerath_icon_dir}
  COMMAND zerath-icon ${zerath_icon_dir} ${ZERATH_ICON_SIZES}
  DEPENDS zerath-icon
  COMMENT "Drawing the zerath icon")
add_custom_target(zerath_icons ALL DEPENDS ${zerath_icon_files})

# --- what is installed --------------------------------------------------------------
foreach(program zerath zerath-stats zerath-headless)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/share/man/zerath.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/share/man/zerath-stats.1 ${CMAKE_SOURCE_DIR}/share/man/zerath-headless.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/share/applications/zerath.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${ZERATH_ICON_SIZES})
  install(FILES ${zerath_icon_dir}/zerath-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zerath.png)
endforeach()

# --- the Debian package ---------------------------------------------------------------
set(CPACK_PACKAGE_NAME zerath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zerath developers <zerath@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meteor shower simulator for training visual meteor observers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zerath trains visual meteor observers to estimate meteor rates. It draws a\n"
  "night sky of up to 300 stars in 16 grey levels and shows shower meteors\n"
  "flying from a radiant, sporadic meteors, bright meteors with persistent\n"
  "trains and slowly drifting points of light, in real time. The user trains\n"
  "with a chosen rate, or estimates random rates in single tests and in a\n"
  "continuous test of gradually changing activity. The estimates and their\n"
  "errors are appended to a results file. zerath-stats summarises results\n"
  "files, and zerath-headless runs the program without a display for scripted\n"
  "sessions and screenshots.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Depends come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
