# Builds the Windows installer from an installed Windows folder, with wixl:
#   cmake -DSTAGE=<folder> -DVERSION=<a.b.c> -DOUTPUT=<file.msi> -DSOURCE_DIR=<repository>
#         -DPUBLISHER=<name> -DADDRESS=<web address> -DDESCRIPTION=<text> -P cmake/BuildMsi.cmake
# Every file of STAGE is installed, at the same place under Program Files\Lexitally.
# The ProductCode is derived from the version, so that each version has its
# own and a rebuild of one version the same.

cmake_minimum_required(VERSION 3.24)

foreach(variable STAGE VERSION OUTPUT SOURCE_DIR PUBLISHER ADDRESS DESCRIPTION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "BuildMsi.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(WIXL_HEAT wixl-heat REQUIRED)

# The installer's UpgradeCode (resources/windows/Lexitally.wxs) as namespace.
string(UUID product_code NAMESPACE A402278B-7A08-44FA-B6FE-4A4C26290461 NAME "Lexitally ${VERSION}" TYPE SHA1 UPPER)

get_filename_component(stage "${STAGE}" ABSOLUTE)
get_filename_component(output "${OUTPUT}" ABSOLUTE)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(SORT files)
if(NOT "Lexitally.exe" IN_LIST files)
  message(FATAL_ERROR "${stage} holds no Lexitally.exe")
endif()
set(work "${output}.wix")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
# wixl looks source files up only by paths relative to where it runs.
file(CREATE_LINK "${stage}" "${work}/stage" SYMBOLIC)
file(COPY_FILE "${SOURCE_DIR}/resources/lexitally.ico" "${work}/Lexitally.ico")
list(TRANSFORM files PREPEND "stage/")
list(JOIN files "\n" listing)
file(WRITE "${work}/files.txt" "${listing}\n")
execute_process(
  COMMAND ${WIXL_HEAT} --prefix stage/ --directory-ref INSTALLDIR --component-group InstalledFiles
          --var var.Stage --win64
  INPUT_FILE files.txt
  OUTPUT_FILE files.wxs
  WORKING_DIRECTORY "${work}"
  COMMAND_ERROR_IS_FATAL ANY
)
execute_process(
  COMMAND ${WIXL} --arch x64 -o "${output}"
          -D "Version=${VERSION}" -D "ProductCode=${product_code}" -D Stage=stage -D Win64=yes
          -D Icon=Lexitally.ico -D "Publisher=${PUBLISHER}"
          -D "Address=${ADDRESS}" -D "Description=${DESCRIPTION}"
          "${SOURCE_DIR}/resources/windows/Lexitally.wxs" files.wxs
  WORKING_DIRECTORY "${work}"
  COMMAND_ERROR_IS_FATAL ANY
)
file(REMOVE_RECURSE "${work}")
message(STATUS "Built ${output} (ProductCode {${product_code}})")
