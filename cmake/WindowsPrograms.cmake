# What makes a Windows program of Lexitally's: its application manifest and
# its version information, compiled into it as resources.

# As the About window shows them (ui/AboutWindow.cpp).
set(LEXITALLY_PUBLISHER "The Lexitally developers")
set(LEXITALLY_COPYRIGHT "© 2026 The Lexitally developers")
set(LEXITALLY_ADDRESS "https://www.example.org")

# Gives `target` the manifest resources/windows/<name>.exe.manifest.in and a
# VERSIONINFO for <name>.exe that `description` describes.
function(lexitally_windows_program target name description)
  set(version_dots ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(version_commas ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/${name}.exe.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  # The resource compiler does not know the manifest is read.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES OBJECT_DEPENDS ${manifest})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
endfunction()
