# What `cmake --install` (`make install`) puts under the prefix, and the Debian package made of
# it (`cpack -G DEB`, `make package`): the client, its modules, its desktop entry, its icons in
# the hicolor theme, its AppStream metainfo, its manual page and, under the documentation folder,
# its copyright and changelog (assets/package). Nothing of the tests or the benchmarks is
# installed. The folders (GNUInstallDirs, VASDEL_INSTALL_MODULEDIR) are set in CMakeLists.txt,
# before the client is compiled with the path from its folder to its modules' (src/CMakeLists.txt).

# The desktop's name for the program: its desktop entry, metainfo and icon files are named after
# it (the program's own web site's address, reversed). The window's class stays "vasdel".
set(VASDEL_DESKTOP_ID "dev.vasdel.Vasdel")

install(TARGETS vasdel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
get_property(vasdel_module_targets TARGET vasdel_modules PROPERTY MANUALLY_ADDED_DEPENDENCIES)
install(TARGETS ${vasdel_module_targets} LIBRARY DESTINATION "${VASDEL_INSTALL_MODULEDIR}")

install(FILES "${CMAKE_SOURCE_DIR}/assets/desktop/${VASDEL_DESKTOP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/assets/desktop/${VASDEL_DESKTOP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The icon is the brand mark: as drawn, for any size, and as pictures of the sizes menus and task
# bars ask for, rendered from it when it changes.
set(vasdel_icon_source "${CMAKE_SOURCE_DIR}/assets/brand/mark.svg")
set(VASDEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(VASDEL_RSVG_CONVERT rsvg-convert)
if(NOT VASDEL_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install the Debian package librsvg2-bin (make deps)")
endif()
set(vasdel_icon_files "")
foreach(size IN LISTS VASDEL_ICON_SIZES)
  set(folder "${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps")
  set(png "${folder}/${VASDEL_DESKTOP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${VASDEL_RSVG_CONVERT}" --width ${size} --height ${size} --keep-aspect-ratio
            --output "${png}" "${vasdel_icon_source}"
    DEPENDS "${vasdel_icon_source}"
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND vasdel_icon_files "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(vasdel_icons ALL DEPENDS ${vasdel_icon_files})
install(FILES "${vasdel_icon_source}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${VASDEL_DESKTOP_ID}.svg")

# The manual page and the changelog are installed compressed, as Debian keeps them (without the
# time of compressing, so that a build makes the same files every time); the copyright file stays
# plain text, where the package tools read it.
find_program(VASDEL_GZIP gzip REQUIRED)
set(vasdel_doc_files "")
foreach(name IN ITEMS vasdel.1 changelog)
  set(gz "${CMAKE_BINARY_DIR}/package/${name}.gz")
  add_custom_command(OUTPUT "${gz}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/package"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/assets/package/${name}" "${CMAKE_BINARY_DIR}/package/${name}"
    COMMAND "${VASDEL_GZIP}" -9 -n -f "${CMAKE_BINARY_DIR}/package/${name}"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/package/${name}"
    COMMENT "Compressing ${name}" VERBATIM)
  list(APPEND vasdel_doc_files "${gz}")
endforeach()
add_custom_target(vasdel_docs ALL DEPENDS ${vasdel_doc_files})
install(FILES "${CMAKE_BINARY_DIR}/package/vasdel.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/package/changelog.gz" "${CMAKE_SOURCE_DIR}/assets/package/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package. Its dependencies are the packages of the libraries the client and its
# modules link (dpkg-shlibdeps); the ones Qt opens by itself as plugins are inside those too (the
# X11 platform, the sound's media backends), except the rarer picture formats a host's images may
# come in, only recommended, as are the fonts the window draws Chinese, Japanese and Korean text
# and emoji with (its own fonts hold neither).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vasdel)
set(CPACK_PACKAGE_VENDOR vasdel)
set(CPACK_PACKAGE_CONTACT "vasdel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for an agent host running coding agents")
set(CPACK_PACKAGE_DESCRIPTION "vasdel shows the workspaces, terminals, conversations, pull requests,
issues and documents of an agent host, a server that runs command-line AI coding
agents in terminals inside git worktrees, in one fast window, and sends the
user's actions back to it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-image-formats-plugins, fonts-wqy-microhei | fonts-noto-cjk, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vasdel.dev")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
