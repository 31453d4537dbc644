# The Debian package of the program, built by CPack (scripts/package). It
# holds what `cmake --install` installs, under /usr, where the triggers of
# desktop-file-utils, shared-mime-info and the icon theme register the entry,
# the file type and the icons: the package needs no scripts of its own.

# The version the program reports and the update check compares is the one
# source of the package's version.
file(STRINGS "${PROJECT_SOURCE_DIR}/store/include/qvl/store/schema/metadata.hpp" qvl_version_line
  REGEX "app_version = \"[0-9.]+\"")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" qvl_app_version "${qvl_version_line}")

include(GNUInstallDirs)
# The package's copyright file and changelog, compressed as Debian keeps it.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog")
find_program(QVL_GZIP gzip REQUIRED)
execute_process(COMMAND "${QVL_GZIP}" -9 -n -c "${PROJECT_SOURCE_DIR}/packaging/changelog"
  OUTPUT_FILE "${PROJECT_BINARY_DIR}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${PROJECT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION "${qvl_app_version}")
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "genealogy program: family trees, sources, reports and charts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvel keeps a family tree in one file: the people and their families,\n"
  "the facts of their lives with their sources, the places, pictures and\n"
  "documents, research notes and tasks. It exchanges trees with other\n"
  "genealogy programs through GEDCOM 5.5.1 and 7.0, prints reports, books\n"
  "and charts, and backs each tree up on its own.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvel developers <packages@quorvel.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the program links come from dpkg-shlibdeps; what it starts
# by name is asked for here: xdg-open hands a downloaded update to the
# desktop's package installer and opens files with their own programs; the
# spell checker reads the system's Hunspell dictionaries; zenity draws the
# file dialogs of the browser mode. Printed PDFs draw the letters their own
# fonts lack (Arabic, Hebrew, Chinese, Japanese, Korean) with the system's
# Noto faces, which the program reads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
set(CPACK_STRIP_FILES ON)
# Named as Debian names packages (quorvel_<version>_<architecture>.deb), so
# apt and dpkg take it as it is. The release manifest names the download by
# its platform key ("linux-<architecture>-deb"), not by this file name.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_BINARY_DIR}/package")
include(CPack)
