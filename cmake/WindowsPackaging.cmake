# The Windows folder of the programs, as the portable zip and the installer
# carry it (included by Packaging.cmake in a Windows build):
#   Lexitally.exe, lexitally-rank.exe   the programs
#   *.dll                               the Qt, ICU and MinGW runtime DLLs they import
#   plugins/                            the Qt plugins Qt loads by name
#   qt.conf, LICENSE.txt, README.txt
# In the build folder,
#   cpack -G ZIP                         gives Lexitally-<version>-windows-x64.zip
#   cmake --build . --target lexitally_msi   gives Lexitally-<version>-x64.msi (with wixl)
# scripts/windows/package.sh makes both.

if(NOT TARGET lexitally)
  message(STATUS "Windows packages need the desktop program: they are left out")
  return()
endif()

set(windows_dir ${PROJECT_SOURCE_DIR}/resources/windows)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
configure_file(${windows_dir}/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${windows_dir}/qt.conf DESTINATION .)

# Plugins: the Windows platform, the Windows style (of whichever name this Qt
# gives it), and the .ico reader, without which the window icon
# (ProgramIcon) would be empty.
# Qt 6.8 makes no imported targets of the plugins where nothing links them,
# so a plugin without one is looked for as a file in Qt's plugins folder.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_plugins_dir "${qt_core_dll}/../../plugins" ABSOLUTE)
set(plugins)
foreach(plugin IN ITEMS platforms:QWindowsIntegrationPlugin:qwindows styles:QWindowsVistaStylePlugin:qwindowsvistastyle
                        styles:QModernWindowsStylePlugin:qmodernwindowsstyle imageformats:QICOPlugin:qico)
  string(REPLACE ":" ";" plugin ${plugin})
  list(GET plugin 0 type)
  list(GET plugin 1 name)
  list(GET plugin 2 dll)
  if(TARGET Qt6::${name})
    get_target_property(location Qt6::${name} IMPORTED_LOCATION_RELEASE)
    if(NOT location)
      get_target_property(location Qt6::${name} IMPORTED_LOCATION)
    endif()
  elseif(EXISTS "${qt_plugins_dir}/${type}/${dll}.dll")
    set(location "${qt_plugins_dir}/${type}/${dll}.dll")
  else()
    continue()
  endif()
  get_filename_component(file ${location} NAME)
  install(FILES ${location} DESTINATION plugins/${type})
  list(APPEND plugins plugins/${type}/${file})
endforeach()
if(NOT plugins MATCHES "platforms/")
  message(FATAL_ERROR "This Qt has no Windows platform plugin (Qt6::QWindowsIntegrationPlugin)")
endif()

# The DLLs: wherever Qt's and ICU's are, and the MinGW runtime's.
get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core} DIRECTORY)
set(dll_dirs ${qt_bin})
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} REALPATH)
  list(APPEND dll_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
if(NOT CMAKE_OBJDUMP)
  message(FATAL_ERROR "No objdump for Windows programs found (CMAKE_OBJDUMP)")
endif()

install(CODE "
  set(LEXITALLY_DLL_PROGRAMS [[$<TARGET_FILE_NAME:lexitally>]] [[$<TARGET_FILE_NAME:lexitally-rank>]])
  set(LEXITALLY_DLL_MODULES [[${plugins}]])
  set(LEXITALLY_DLL_DIRS [[${dll_dirs}]])
  set(LEXITALLY_SYSTEM_DLLS [[${windows_dir}/system-dlls.txt]])
  set(LEXITALLY_OBJDUMP [[${CMAKE_OBJDUMP}]])
  set(LEXITALLY_STRIP [[${CMAKE_STRIP}]])
  set(LEXITALLY_DLL_DESTINATION .)
  # The included file keeps its policies to itself (PUSH and POP), which
  # newer CMake warns of where CMP0011 is not set.
  cmake_policy(SET CMP0011 NEW)
  include([[${CMAKE_CURRENT_LIST_DIR}/InstallWindowsDlls.cmake]])
")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME Lexitally-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# The installer, from the same folder as the zip's.
set(msi_stage ${PROJECT_BINARY_DIR}/msi-stage)
add_custom_target(lexitally_msi
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${msi_stage}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${msi_stage} --strip
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${msi_stage} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT=${PROJECT_BINARY_DIR}/Lexitally-${PROJECT_VERSION}-x64.msi
          "-DPUBLISHER=${LEXITALLY_PUBLISHER}" "-DADDRESS=${LEXITALLY_ADDRESS}" "-DDESCRIPTION=${PROJECT_DESCRIPTION}"
          -P ${CMAKE_CURRENT_LIST_DIR}/BuildMsi.cmake
  COMMENT "Building Lexitally-${PROJECT_VERSION}-x64.msi"
  VERBATIM
)
add_dependencies(lexitally_msi lexitally lexitally-rank)
