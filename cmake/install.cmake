# "cmake --install" and "cpack": the desktop layout. The programs go to bin/, the sample packs and
# the first settings to share/raskraska/ (the program finds them there from bin/), plus the menu
# entry, the icon in the hicolor theme, the AppStream metadata and the manual pages. An installed
# program keeps each user's files in their data folder.
include(GNUInstallDirs)
set(RASKRASKA_ID ru.zorbello.Raskraska)
set(RASKRASKA_SHARE ${CMAKE_INSTALL_DATADIR}/raskraska)

install(TARGETS raskraska raskraska-pak raskraska-site RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB RASKRASKA_PACKS ${PROJECT_SOURCE_DIR}/resources/pak/*.pak)
install(FILES ${RASKRASKA_PACKS} DESTINATION ${RASKRASKA_SHARE}/pak)
install(FILES ${PROJECT_SOURCE_DIR}/resources/config.ini DESTINATION ${RASKRASKA_SHARE})

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/${RASKRASKA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${RASKRASKA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icon/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${RASKRASKA_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icon/raskraska.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${RASKRASKA_ID}.svg)

# Manual pages and the changelog are installed compressed, without time stamps (reproducible).
# The Russian pages go under man/ru/, which man shows where the locale is Russian (or with
# "man -L ru"); the English ones in the plain man1/, the pages of every other locale. man-db
# reads a page in a folder without a language as Latin-1 and caches that reading, so a
# Cyrillic page there came out with its letters dropped.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(file raskraska.1 raskraska-pak.1 raskraska-site.1 raskraska.en.1 raskraska-pak.en.1
             raskraska-site.en.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND ${GZIP} -9nc ${packaging}/${file} > ${out}
        DEPENDS ${packaging}/${file} VERBATIM)
    list(APPEND compressed ${out})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
foreach(page raskraska raskraska-pak raskraska-site)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${page}.en.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${page}.1.gz)
endforeach()
# The web site: systemd units (not enabled by the package): one copy on 8080, or a copy per
# instance with its options in /etc/raskraska-site/; the example of those options and a reverse
# proxy for TLS in front of two copies.
install(FILES ${packaging}/raskraska-site.service ${packaging}/raskraska-site@.service
        DESTINATION lib/systemd/system)
install(FILES ${packaging}/raskraska-site.nginx.conf ${packaging}/raskraska-site.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${packaging}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb: "cpack -G DEB" in the build folder. Its dependencies are the Debian packages the
# programs link (dpkg-shlibdeps); Qt's platform and sound plugins come with those packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME raskraska)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Zorbello Raskraska developers <raskraska@zorbello.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colouring book for children of three to eight")
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A child picks a line drawing from the page packs or from their own pictures"
    "and colours it with a fill bucket, brushes, shapes and stamps. Almost every"
    "choice is spoken aloud in Russian or English; the large picture buttons need"
    "no reading. raskraska-pak makes page packs from a parent's pictures."
    "raskraska-site is the program's web site, for a family, a school or a"
    "larger service: it shows the children's works after an adult's approval,"
    "offers page packs and tells programs about a new version.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://raskraska.zorbello.ru/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The site's database drivers are Qt plugins, which dpkg-shlibdeps cannot see: both are needed
# for raskraska-site to open its database (SQLite, or PostgreSQL for several copies).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql, nginx")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
