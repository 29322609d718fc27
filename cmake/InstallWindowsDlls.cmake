# Run by `cmake --install` (and so by CPack) for a Windows build: copies in
# the DLLs that the installed programs and plugins import, found by reading
# their import tables with objdump, transitively, in the Qt and ICU prefix
# and in the MinGW runtime's folders. An import found nowhere there must be
# one of Windows' own (resources/windows/system-dlls.txt), or the install
# fails rather than give a folder that cannot start.
#
# Set by the install(CODE) that includes this file: LEXITALLY_DLL_PROGRAMS,
# LEXITALLY_DLL_MODULES (installed plugins), LEXITALLY_DLL_DIRS,
# LEXITALLY_SYSTEM_DLLS (the list file), LEXITALLY_OBJDUMP, LEXITALLY_STRIP,
# LEXITALLY_DLL_DESTINATION.

# The install script that includes this sets no policies of its own.
cmake_policy(PUSH)
cmake_policy(VERSION 3.24)

file(STRINGS ${LEXITALLY_SYSTEM_DLLS} system_dlls REGEX "^[^#]")
list(TRANSFORM system_dlls TOLOWER)

# Windows finds DLLs whatever the case of their names; the build machine's
# file system does not, so each folder's DLLs are indexed by lower-cased
# name. (file(GET_RUNTIME_DEPENDENCIES) lower-cases the imported names and
# then looks them up as they are, and so misses Qt6Core.dll.)

foreach(dir IN LISTS LEXITALLY_DLL_DIRS)
  file(GLOB dir_dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
  foreach(dll IN LISTS dir_dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT DEFINED path_of_${name})
      set(path_of_${name} "${dll}")
    endif()
  endforeach()
endforeach()

set(queue)
foreach(file IN LISTS LEXITALLY_DLL_PROGRAMS LEXITALLY_DLL_MODULES)
  list(APPEND queue "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${file}")
endforeach()
set(installed_modules)
foreach(module IN LISTS LEXITALLY_DLL_MODULES)
  list(APPEND installed_modules "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${module}")
endforeach()
set(dlls)
set(seen)
set(missing)
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND ${LEXITALLY_OBJDUMP} -p "${file}" OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    if(name IN_LIST system_dlls OR name MATCHES "^(api|ext)-ms-win-")
      continue()
    elseif(DEFINED path_of_${name})
      list(APPEND dlls "${path_of_${name}}")
      list(APPEND queue "${path_of_${name}}")
    else()
      list(APPEND missing "${name} (imported by ${file})")
    endif()
  endforeach()
endwhile()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "No DLL found for these imports, nor are they Windows' own:\n  ${missing}")
endif()

set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${LEXITALLY_DLL_DESTINATION}")
file(INSTALL ${dlls} DESTINATION ${destination} FOLLOW_SYMLINK_CHAIN)
# The DLLs arrive with their debugging symbols: most of Qt's size and nine
# tenths of libstdc++'s.
# Plugins too, which are installed as plain files.
if(CMAKE_INSTALL_DO_STRIP)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    execute_process(COMMAND ${LEXITALLY_STRIP} --strip-unneeded ${destination}/${name} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  foreach(module IN LISTS installed_modules)
    execute_process(COMMAND ${LEXITALLY_STRIP} --strip-unneeded ${module} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

cmake_policy(POP)
