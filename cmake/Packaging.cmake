# The packages, made by CPack from the install rules. On Linux the Debian
# package:
#   cpack -G DEB   (in a build folder; scripts/package.sh makes a release one)
# gives lexitally_<version>_<arch>.deb. In a Windows build the portable zip
# and the installer: see cmake/WindowsPackaging.cmake.

set(CPACK_PACKAGE_NAME lexitally)
set(CPACK_PACKAGE_VENDOR "The Lexitally developers")
set(CPACK_PACKAGE_CONTACT "The Lexitally developers <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
Lexitally is a desktop program that ranks the words of a text by how often
they occur: paste a text, press Rank!, and a grid lists every word with its
frequency and rank, the most frequent first; Save writes the grid to a
plain-text file.
.
lexitally-rank ranks text files on the command line exactly as the desktop
program does and writes what its Save writes.
.
Words are matched with ICU collation in the user's locale, ignoring letter
case but not accents.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
# Independent of the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  include(CPack)
  return()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is what dpkg-shlibdeps finds the installed programs linked to, and
# ICU's libraries, which lexitally-rank loads when a text first needs them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libicu${icu_major}")

include(CPack)
