# Installing zerath like any Linux program, and its Debian package:
#   cmake --install build [--prefix P]
#   scripts/package.sh            (the package's own build, then cpack)
# The programs go to bin/, the manual pages (compressed) to share/man, the
# licence and the changelog to share/doc/zerath, the desktop entry and the
# icon (drawn at build time by zerath-icon) to share/applications and
# share/icons/hicolor.
if(CMAKE_CROSSCOMPILING)
  return()  # the icon is drawn by a program of this build, run on this machine
endif()
include(GNUInstallDirs)

# --- the icon, drawn with the program's raster and font -----------------------------
add_executable(zerath-icon ${CMAKE_SOURCE_DIR}/tools/icon/main.cpp)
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

# --- the screenshot of the metainfo, drawn by the headless tool ------------------------
# Shower meteors over the star field, 15 simulated seconds into a training
# run at 8 meteors per second; published where the metainfo's <image> says.
if(TARGET zerath-headless)
  set(zerath_screenshot ${CMAKE_BINARY_DIR}/screenshots/training.png)
  add_custom_command(OUTPUT ${zerath_screenshot}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
    COMMAND zerath-headless --seed 5 --keys "Space +1 Space +1 1 \"8\" Enter Space +30 Space \"0\" Enter 0"
            --shot-at-tick 1:1500:${zerath_screenshot} < /dev/null > /dev/null
    DEPENDS zerath-headless
    COMMENT "Drawing the screenshot of the metainfo")
  add_custom_target(zerath_screenshot ALL DEPENDS ${zerath_screenshot})
endif()

# --- the licence, the changelog and the manual pages, as Debian keeps them ---------
# The copyright file in Debian's machine-readable form, made from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE zerath_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$" zerath_licence_found "${zerath_licence}")
if(NOT zerath_licence_found)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the licence")
endif()
set(zerath_copyright_holder "${CMAKE_MATCH_1}")
# Every line of the licence indented by one blank, an empty line written " .".
string(REPLACE "\n\n" "\n.\n" zerath_licence_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " zerath_licence_text " ${zerath_licence_text}")
set(zerath_doc_dir ${CMAKE_BINARY_DIR}/doc)
file(CONFIGURE OUTPUT ${zerath_doc_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zerath
Upstream-Contact: zerath developers <zerath@example.org>

Files: *
Copyright: ${zerath_copyright_holder}
License: Expat
${zerath_licence_text}
")

# gzip -9n: the best compression, and neither the file's name nor its time
# in the result, so that the same text gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(zerath_man_pages zerath.6 zerath-class.6 zerath-stats.1 zerath-headless.1)
set(zerath_gzipped "")
foreach(file ${zerath_man_pages} changelog)
  if(file STREQUAL changelog)
    set(source ${CMAKE_SOURCE_DIR}/share/doc/changelog)
  else()
    set(source ${CMAKE_SOURCE_DIR}/share/man/${file})
  endif()
  add_custom_command(OUTPUT ${zerath_doc_dir}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${zerath_doc_dir}/${file}
    COMMAND ${GZIP_PROGRAM} -9nf ${zerath_doc_dir}/${file}
    DEPENDS ${source}
    COMMENT "Compressing ${file}")
  list(APPEND zerath_gzipped ${zerath_doc_dir}/${file}.gz)
endforeach()
add_custom_target(zerath_docs ALL DEPENDS ${zerath_gzipped})

# --- what is installed --------------------------------------------------------------
foreach(program zerath zerath-stats zerath-headless zerath-class)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The compiler's notes of its own version (.comment) have no use in a
# program, and strip leaves them in.
if(CMAKE_OBJCOPY)
  foreach(program zerath zerath-stats zerath-headless zerath-class)
    if(TARGET ${program})
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
    endif()
  endforeach()
endif()
install(FILES ${zerath_doc_dir}/zerath.6.gz ${zerath_doc_dir}/zerath-class.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${zerath_doc_dir}/zerath-stats.1.gz ${zerath_doc_dir}/zerath-headless.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${zerath_doc_dir}/copyright ${zerath_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zerath)
# The reverse proxy of a class over the internet (zerath-class(6)).
if(TARGET zerath-class)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/class/nginx/zerath-class.conf
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zerath/examples)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/share/applications/zerath.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/share/metainfo/org.example.zerath.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The program's page, which zerath-class serves at /sky/ from share/zerath/site,
# when its web build is named (-DZERATH_INSTALL_SITE=build-web/site after
# ./scripts/web.sh --build); the package does not hold it unless so built.
set(ZERATH_INSTALL_SITE "" CACHE PATH "the web build's site folder to install for zerath-class")
if(ZERATH_INSTALL_SITE)
  install(DIRECTORY ${ZERATH_INSTALL_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zerath/site)
endif()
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
  "errors are appended to a results file. zerath-class serves a room of\n"
  "observers who answer on their own phones. zerath-stats summarises results\n"
  "files, and zerath-headless runs the program without a display for scripted\n"
  "sessions and screenshots.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Depends come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zerath-class draws participants' names with DejaVu Sans (Latin, Greek,
# Cyrillic, Hebrew, Arabic); it is read from Debian's font path, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The menu entry runs zerath in a terminal.  GLib's launchers (gio launch,
# GNOME's menus) look only for the terminals of their own list, so the
# first choices are from that list; x-terminal-emulator serves the others.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xterm | gnome-terminal | konsole | xfce4-terminal | mate-terminal | tilix | x-terminal-emulator")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
# The package's file times are SOURCE_DATE_EPOCH; where it is not set,
# cpack takes the time of the last commit (reproducible builds).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_time.cmake)
include(CPack)
