# Run by cpack after its own install, before it builds a package: the programs move from
# usr/bin to usr/games, where a distribution keeps a game's programs.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${root}/bin)
  message(FATAL_ERROR "package-games-folder: no programs in ${root}/bin")
endif()
file(RENAME ${root}/bin ${root}/games)
