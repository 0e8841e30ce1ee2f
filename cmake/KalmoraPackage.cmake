# `cpack -G DEB` in the build folder: a Debian package of everything `cmake --install` puts in
# place, under /usr. Its library dependencies come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME kalmora)
set(CPACK_PACKAGE_VENDOR "The Kalmora authors")
set(CPACK_PACKAGE_CONTACT "The Kalmora authors <authors@kalmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1995 PC demo Kalmora by Norva, with its tracker music")
# Lines of at most 80 characters, as Debian's package tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A native port of a 1995 PC demo: a real-time audio-visual show in 320 x 200"
  "pixels and 256 colours with a tracker soundtrack, in two parts and nineteen"
  "scenes. It asks for the sound device on its original setup screen, then plays"
  "in a window kept at 4:3 with crisp pixels. Its data packs are made from code"
  "by the included pack builder, kalmora-pack. The show can also be recorded to"
  "a video with its music (through ffmpeg) or started at any scene.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# A game's programs live in /usr/games (its manual page is in section 6); the installed kalmora
# finds its packs by its own place, so /usr/games/../share/kalmora is where they are.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-games-folder.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
# Directories in the package get the usual modes, whatever the build folder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
