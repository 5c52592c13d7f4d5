# Install rules and the Debian package: the program, its menu entry, its icon in every size a
# menu or dock asks for, and the AppStream metadata that software centres read.
#   cmake --install <build> --prefix <dir>     install tree
#   cpack --config <build>/CPackConfig.cmake   ynkora-desktop_<version>_<arch>.deb
include(GNUInstallDirs)

# One id for the desktop entry and the metainfo, so software centres pair them.
set(YNK_APP_ID org.example.YnkoraDesktop)
set(YNK_ICON_NAME ynkora-desktop)
set(YNK_ICON_SIZES 16 32 48 64 128 256)

# Packages are built for users: no group-writable directories whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ynkora-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${YNK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${YNK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the scalable drawing and the PNG sizes that resources/ renders at build time.
set(YNK_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/${YNK_ICON_NAME}.svg)
if(NOT YNK_ICON_THEME_DIR)
  message(FATAL_ERROR "resources/ does not say where it renders the hicolor icons")
endif()
install(FILES ${YNK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(n IN LISTS YNK_ICON_SIZES)
  install(FILES ${YNK_ICON_THEME_DIR}/${n}x${n}/apps/${YNK_ICON_NAME}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps)
endforeach()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ynkora-desktop)
set(CPACK_PACKAGE_VENDOR "Ynkora Desktop developers")
set(CPACK_PACKAGE_CONTACT "Ynkora Desktop developers <ynkora-desktop@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://example.org/ynkora-desktop)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen annotation over the desktop, a whiteboard or a picture")
set(CPACK_PACKAGE_DESCRIPTION
    "Ynkora Desktop lays a transparent window over one monitor and lets you draw
over whatever lies beneath it: the live desktop, a ruled whiteboard, a picture
file, or a still capture of the monitor that you can zoom into. Pens and
translucent markers, lines, arrows and shapes, an eraser, selections that move,
scale and rotate, undo and redo, laser pointers, and a click-through cursor
mode toggled by a global key.

It needs an X11 session (or XWayland) and a compositing manager for its
transparency.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Depends is computed by dpkg-shlibdeps from the libraries the binary links (Qt 6, X11).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a compositing manager the transparent overlay shows black; Debian has no virtual
# package for one, so name the usual stand-alone ones. Desktops that composite themselves
# (GNOME, KDE, Xfce with compositing on) need neither. xdg-open opens the web page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "picom | xcompmgr, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

include(CPack)
