# Install rules and the Debian package. `cpack -G DEB` (see ./package) builds
# quillbay_<version>-1_<arch>.deb from these rules; its version is the
# project's.
include(GNUInstallDirs)

set(QB_RELEASE_DATE 2026-12-15)
set(QB_HOMEPAGE http://blog.quillbay.ru/)
# Where the screenshot made by ./run (build/quillbay-screenshot.png) is
# published for software centres.
set(QB_SCREENSHOT_URL https://quillbay.ru/screenshots/quillbay-${PROJECT_VERSION}.png)
set(QB_PACKAGE_MAINTAINER "Quillbay <info@quillbay.ru>" CACHE STRING
    "Maintainer field of the Debian package")

set(QB_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QB_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# The desktop entry says that the program has one main window: with
# SingleMainWindow where the desktop's validator knows the key (Debian 13's
# desktop-file-utils), with GNOME's older X-GNOME-SingleWindow where it
# does not (Debian 12's), so that the entry validates cleanly on both.
set(QB_SINGLE_WINDOW_KEY X-GNOME-SingleWindow)
find_program(QB_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(QB_DESKTOP_FILE_VALIDATE)
  set(probe ${QB_PACKAGING_OUT}/single-window-probe.desktop)
  file(WRITE ${probe} "[Desktop Entry]\nType=Application\nName=Probe\nExec=probe\nSingleMainWindow=true\n")
  execute_process(COMMAND ${QB_DESKTOP_FILE_VALIDATE} ${probe}
                  RESULT_VARIABLE probe_status OUTPUT_VARIABLE probe_report ERROR_VARIABLE probe_report)
  if(probe_status EQUAL 0 AND probe_report STREQUAL "")
    set(QB_SINGLE_WINDOW_KEY SingleMainWindow)
  endif()
  file(REMOVE ${probe})
endif()
configure_file(${QB_PACKAGING_DIR}/${QB_APP_ID}.desktop.in ${QB_PACKAGING_OUT}/${QB_APP_ID}.desktop @ONLY)
configure_file(${QB_PACKAGING_DIR}/${QB_APP_ID}.metainfo.xml.in
               ${QB_PACKAGING_OUT}/${QB_APP_ID}.metainfo.xml @ONLY)
configure_file(${QB_PACKAGING_DIR}/quillbay.1.in ${QB_PACKAGING_OUT}/quillbay.1 @ONLY)
# Manual pages are installed compressed; -n keeps the time stamp out.
add_custom_command(
  OUTPUT ${QB_PACKAGING_OUT}/quillbay.1.gz
  COMMAND gzip -n -9 -c ${QB_PACKAGING_OUT}/quillbay.1 > ${QB_PACKAGING_OUT}/quillbay.1.gz
  DEPENDS ${QB_PACKAGING_OUT}/quillbay.1
  VERBATIM)
add_custom_target(quillbay_manual_page ALL DEPENDS ${QB_PACKAGING_OUT}/quillbay.1.gz)

install(TARGETS quillbay quillbay-send-due RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QB_PACKAGING_OUT}/${QB_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QB_PACKAGING_OUT}/${QB_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The theme icons are drawn by resources/make_images.sh.
set(QB_ICON_SIZES 16 24 32 48 64 128 256)
foreach(size IN LISTS QB_ICON_SIZES)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/quillbay-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QB_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/quillbay.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QB_APP_ID}.svg)
install(FILES ${QB_PACKAGING_OUT}/quillbay.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbay)
set(CPACK_PACKAGE_VENDOR Quillbay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "smart assistant for bloggers")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillbay fills in the forms of thirteen social bookmarking services for a
blog post: type the post's address, title, description and tags once, open
a service in the built-in browser (WebKitGTK) and press one button. The
user checks and sends the form. The interface is in Russian; the top strip
shows a sponsor line fetched from the maker's server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QB_HOMEPAGE})
# Library packages come from dpkg-shlibdeps, named per release; the fonts of
# the window and of the engine's font families (browser/program_fonts_ui.h)
# are not linked, so their package is named here, and so is the colour emoji
# font that draws an emoji in a field or a preview (no Liberation face has
# one; without it each code point shows as a box). The font test runs with
# exactly these packages' fonts, and scripts/ensure-deps installs them.
# Links open in the desktop's browser through xdg-open.
set(QB_FONT_PACKAGES fonts-liberation fonts-noto-color-emoji)
# The toolkit draws the ticks of check boxes (the "сервисы" dialog's rows)
# from SVG pictures of its theme, which need the picture loader for SVG;
# without it a check box shows no tick, and nothing links it. A WebP picture
# to post is read through GdkPixbuf's loader for WebP, loaded by name at run
# time too.
set(QB_PICTURE_PACKAGES librsvg2-common webp-pixbuf-loader)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${QB_FONT_PACKAGES} ${QB_PICTURE_PACKAGES})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
