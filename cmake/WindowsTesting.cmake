# What the tests of a Windows build cross-compiled on Linux (MinGW-w64, see
# scripts/windows/toolchain.sh) need, included before any test is defined:
#
# - GoogleTest for Windows: the one of the prefixes if they hold one, else
#   Debian's own source (/usr/src/googletest, from the package googletest)
#   built here, under the same GTest::gtest and GTest::gtest_main names.
# - CMAKE_CROSSCOMPILING_EMULATOR: scripts/windows/wine.sh run, which runs a
#   test program under Wine, in a Wine prefix of its own, and exits with the
#   program's exit code, so that add_test, gtest_discover_tests and ctest work
#   as on Linux. The programs find their DLLs through Wine's PATH
#   (WINEPATH): the folders of the Qt, ICU and MinGW runtime DLLs they were
#   linked against, as they are, so that nothing is copied and a rebuilt
#   toolchain is never shadowed by stale copies. Qt finds its plugins and
#   prefix from where Qt6Core.dll lies, so no qt.conf is needed either.
#   Configure with -DCMAKE_CROSSCOMPILING_EMULATOR=... to use another runner.

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(LEXITALLY_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's source, built for Windows when the prefixes hold no Windows GoogleTest")
  if(NOT EXISTS "${LEXITALLY_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No Windows GoogleTest found, and no GoogleTest source in ${LEXITALLY_GTEST_SOURCE_DIR}: "
                        "install Debian's package googletest or set LEXITALLY_GTEST_SOURCE_DIR")
  endif()
  # A function, so that GoogleTest's options stay out of the project's scope.
  function(lexitally_add_googletest)
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory("${LEXITALLY_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    foreach(target gtest gtest_main)
      # Built with GoogleTest's own warning flags, not the project's (which
      # -Werror would turn on a library nobody here maintains), and its
      # headers are system headers to the tests, as an installed GTest's are.
      set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
      get_target_property(include_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
      set_property(TARGET ${target} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${include_dirs}")
      # GoogleTest's own CMake gives these names since 1.11 (the oldest of
      # Debian 12's and 13's is 1.12).
      if(NOT TARGET GTest::${target})
        add_library(GTest::${target} ALIAS ${target})
      endif()
    endforeach()
  endfunction()
  lexitally_add_googletest()
  message(STATUS "GoogleTest for Windows: built from ${LEXITALLY_GTEST_SOURCE_DIR}")
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(dll_dirs "")
  if(QT6_INSTALL_PREFIX)
    list(APPEND dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  endif()
  # FindICU gives the import libraries (lib/libicuuc.dll.a); the DLLs are in bin/.
  foreach(library IN ITEMS "${ICU_UC_LIBRARY}" "${ICU_I18N_LIBRARY}")
    if(library)
      get_filename_component(dir "${library}" DIRECTORY)
      get_filename_component(dir "${dir}/../bin" ABSOLUTE)
      list(APPEND dll_dirs "${dir}")
    endif()
  endforeach()
  foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND dll_dirs "${prefix}/bin")
  endforeach()
  # The MinGW runtime: GCC's C++ and unwinding DLLs and winpthreads, where the
  # compiler finds them.
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      get_filename_component(dir "${path}" REALPATH)
      get_filename_component(dir "${dir}" DIRECTORY)
      list(APPEND dll_dirs "${dir}")
    else()
      message(WARNING "${CMAKE_CXX_COMPILER} does not know where ${dll} is: the tests may not start under Wine")
    endif()
  endforeach()
  set(existing_dirs "")
  foreach(dir IN LISTS dll_dirs)
    if(IS_DIRECTORY "${dir}")
      list(APPEND existing_dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES existing_dirs)
  list(JOIN existing_dirs ":" dll_path)
  get_filename_component(wine_runner "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine.sh" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_runner};run;--dll-dirs=${dll_path}")
  message(STATUS "Windows tests run under Wine through ${wine_runner}, DLLs from ${dll_path}")
endif()
