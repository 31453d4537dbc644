# Installs the build into a scratch prefix, as `cmake --install` after a
# build of the program would, and checks what a desktop needs of it: the
# program and the module of its native windows, its entry, metainfo, file
# type, icons, manual page and copyright file, the entry and metainfo valid.
# Run with -DBUILD=<build tree> -DPREFIX=<scratch folder, emptied first>
# -DMODULE_DIR=<the module's folder under the prefix>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${installed}")
endif()
set(expected
  bin/quorvel
  ${MODULE_DIR}/quorvel-gtk.so
  share/man/man1/quorvel.1.gz
  share/applications/org.quorvel.app.desktop
  share/metainfo/org.quorvel.app.metainfo.xml
  share/mime/packages/quorvel-mime.xml
  share/icons/hicolor/scalable/apps/org.quorvel.app.svg
  share/doc/quorvel/copyright
  share/doc/quorvel/changelog.gz)
foreach(size 32 128 256)
  list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/org.quorvel.app.png")
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

find_program(desktop_file_validate desktop-file-validate REQUIRED)
find_program(appstreamcli appstreamcli REQUIRED)
foreach(check IN ITEMS
    "${desktop_file_validate};${PREFIX}/share/applications/org.quorvel.app.desktop"
    "${appstreamcli};validate;--no-net;${PREFIX}/share/metainfo/org.quorvel.app.metainfo.xml")
  execute_process(COMMAND ${check} RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "${check}: ${said}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
