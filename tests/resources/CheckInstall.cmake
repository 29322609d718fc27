# Installs the build into a scratch prefix and checks that the program, its
# desktop entry, AppStream entry and theme icons land where desktops look for them.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DAPP_ID=<id> -P CheckInstall.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result
  OUTPUT_QUIET
)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
foreach(path IN ITEMS
    "${CMAKE_INSTALL_BINDIR}/lexitally"
    "${CMAKE_INSTALL_DATADIR}/applications/${APP_ID}.desktop"
    "${CMAKE_INSTALL_DATADIR}/metainfo/${APP_ID}.metainfo.xml")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# Each theme icon is a PNG of the size its folder names (IHDR width and height).
foreach(side IN ITEMS 16 32 48 256)
  set(png "${PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps/lexitally.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "not installed: ${png}")
  endif()
  file(READ "${png}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR NOT height EQUAL side)
    message(FATAL_ERROR "${png}: not a ${side}x${side} PNG (${signature}, ${width}x${height})")
  endif()
endforeach()
message(STATUS "installation layout is complete")
