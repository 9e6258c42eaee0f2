# Installing mapedit and building its Debian package (cpack, or the `package` target).
#
# Everything a packaged install holds: the two programs, the desktop entry, its AppStream
# metainfo, the icons, a manual page per program and the package's own documents. The version
# is the project's (project() in CMakeLists.txt); the library dependencies are computed from
# the binaries by dpkg-shlibdeps.

include(GNUInstallDirs)

set(MAPEDIT_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(MAPEDIT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(MAPEDIT_PACKAGE_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${MAPEDIT_PACKAGE_BUILD_DIR})
set(CPACK_PACKAGE_CONTACT "mapedit maintainers <maintainers@users.noreply.c-seed-6cd5dbdd.example>")

# Debian ships manual pages and changelogs compressed, without a name or time inside (-n), so
# the same sources give the same package.
find_program(MAPEDIT_GZIP gzip REQUIRED)
string(TIMESTAMP MAPEDIT_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP MAPEDIT_RELEASE_DAY "%Y-%m-%d" UTC)
configure_file(${MAPEDIT_PACKAGING_DIR}/changelog.in ${MAPEDIT_PACKAGE_BUILD_DIR}/changelog @ONLY)
configure_file(${MAPEDIT_PACKAGING_DIR}/local.mapedit.mapedit.metainfo.xml.in
               ${MAPEDIT_PACKAGE_BUILD_DIR}/local.mapedit.mapedit.metainfo.xml @ONLY)

set(MAPEDIT_COMPRESSED)
foreach(page mapedit.1 maptool.1)
    set(MAPEDIT_COMPRESSED_SOURCE_${page} ${MAPEDIT_PACKAGING_DIR}/man/${page})
endforeach()
set(MAPEDIT_COMPRESSED_SOURCE_changelog ${MAPEDIT_PACKAGE_BUILD_DIR}/changelog)
foreach(name mapedit.1 maptool.1 changelog)
    set(source ${MAPEDIT_COMPRESSED_SOURCE_${name}})
    set(output ${MAPEDIT_PACKAGE_BUILD_DIR}/${name}.gz)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${MAPEDIT_GZIP} -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${name}")
    list(APPEND MAPEDIT_COMPRESSED ${output})
endforeach()
add_custom_target(mapedit_documents ALL DEPENDS ${MAPEDIT_COMPRESSED})

install(FILES ${MAPEDIT_PACKAGE_BUILD_DIR}/mapedit.1.gz ${MAPEDIT_PACKAGE_BUILD_DIR}/maptool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MAPEDIT_PACKAGING_DIR}/copyright ${MAPEDIT_PACKAGE_BUILD_DIR}/changelog.gz
        DESTINATION ${MAPEDIT_DOC_DIR})
install(FILES ${MAPEDIT_PACKAGING_DIR}/local.mapedit.mapedit.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MAPEDIT_PACKAGE_BUILD_DIR}/local.mapedit.mapedit.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256)
    install(FILES ${MAPEDIT_PACKAGING_DIR}/icons/mapedit-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME mapedit.png)
endforeach()

# --- the Debian package -----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "mapedit maintainers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # mapedit_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library: the menu's font, which the editor opens from Debian's own path.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tiled")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-map editor of a two-player platform game")
# dpkg's extended description: each line starts with a space, an empty line is " .".
# The long description under the summary; CPack indents it and marks its empty line as dpkg
# wants.
set(CPACK_PACKAGE_DESCRIPTION
    "mapedit is the level editor of a two-player platform game. A level designer
walks a cell cursor over a grid of 32 x 20, 64 x 40 or 128 x 80 cells with the
keyboard and puts objects down: bricks, ladders, fire, keys, turrets, spikes,
mines, ghosts, pipes, portals, doors, the two players, weapons and treasure.
The map is kept as the files Map0.inf and Map0.nlr in the editor's working
folder, where the game reads them, and every map the editor replaces or throws
away is kept in a history.

maptool, the companion for the command line, draws a map as a PNG picture,
exports it to Tiled and imports it back, reports what a map holds, and lists
and restores the maps kept in the history.")
# Binaries without their debugging sections, files root's and directories 0755 whatever the
# umask of the build.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_CURRENT_BINARY_DIR})
include(CPack)
