# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local
#   ./scripts/package                      (build/zantiro_<version>_<arch>.deb)
#
# bin/zantiro and bin/zantiro-service, the shipped resources in
# share/zantiro (the program finds them from its own folder, see
# src/config/Paths.h), the menu entry, the icon at the usual sizes, the
# AppStream metainfo and a systemd user unit for the local service.
include(GNUInstallDirs)

set(ZT_APP_ID ro.zantiro.Zantiro)
set(ZT_DIST ${CMAKE_SOURCE_DIR}/dist)

install(TARGETS zantiro zantiro-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zantiro)
install(FILES ${ZT_DIST}/${ZT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZT_DIST}/${ZT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${ZT_DIST}/icons/${size}x${size}/${ZT_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZT_DIST}/icons/${ZT_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The unit names the program by its installed path, whatever the prefix
# (known only at install time: cmake --install --prefix, or the package's /usr).
install(CODE "
  file(READ \"${ZT_DIST}/zantiro-service.service.in\" unit)
  string(REPLACE \"@ZT_INSTALL_BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" unit \"\${unit}\")
  string(MD5 where \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(staged \"${CMAKE_BINARY_DIR}/unit/\${where}/zantiro-service.service\")
  file(WRITE \"\${staged}\" \"\${unit}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\" TYPE FILE FILES \"\${staged}\")
")

# --- Debian package (cpack -G DEB, run by scripts/package) ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zantiro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZANTIRO")
set(CPACK_PACKAGE_CONTACT "ZANTIRO developers <dev@zantiro.ro>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the ZANTIRO classified-ads posting service")
set(CPACK_PACKAGE_DESCRIPTION "Write classified ads with photos, keep accounts on other ad sites and post
ads to many sites at once through the ZANTIRO service, following each posting
job through its report. Includes zantiro-service, a local stand-in for the
service, with a systemd user unit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)   # the install step sees the real prefix (the unit file names it)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Library packages from the binaries themselves (dpkg-shlibdeps); the plug-ins
# and data that no binary links to are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qt6-image-formats-plugins, libqt6svg6, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us, hunspell-ro, hunspell-de-de, hunspell-fr, xdg-utils")
include(CPack)
