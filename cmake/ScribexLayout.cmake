# The install tree the build lays out: the product's folders with each binary
# where the system expects it. Windows sees it through the Z:\ drive.
set(SCRIBEX_ROOT ${CMAKE_BINARY_DIR}/root)
set(SCRIBEX_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SCRIBEX_BIN_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SCRIBEX_BIN_DIR})

# scribex_add_tests(<name> SOURCES ... LIBS ...): one GoogleTest binary, its
# cases discovered for CTest.
function(scribex_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "SCRIBEX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# The product's folders inside the install tree. Windows paths reach them
# through Z:\, so "Z:\<build>\root\Program Files\..." is this tree.
set(SCRIBEX_PRODUCT_DIR "${SCRIBEX_ROOT}/Program Files/Torvane/Torvane Lumora")
set(SCRIBEX_SMELTER_DIR "${SCRIBEX_PRODUCT_DIR}/Smelter")
set(SCRIBEX_OFFICE_ADDIN_DIR "${SCRIBEX_PRODUCT_DIR}/Scribex/Office/x64")
set(SCRIBEX_OFFICE_DIR "${SCRIBEX_ROOT}/Program Files/Microsoft Office/root/Office16")
foreach(dir "${SCRIBEX_PRODUCT_DIR}/Resource/CMap" "${SCRIBEX_PRODUCT_DIR}/Resource/TypeSupport/Unicode"
            "${SCRIBEX_SMELTER_DIR}/Multimedia Skins/Players" "${SCRIBEX_OFFICE_ADDIN_DIR}" "${SCRIBEX_OFFICE_DIR}")
  file(MAKE_DIRECTORY "${dir}")
endforeach()

# The Windows form of a Linux path, with backslashes doubled for .reg text.
function(scribex_reg_path out path)
  string(REPLACE "/" "\\\\" p "${path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()

# scribex_place(<target> <folder>): build the target's binary into a folder of the install tree.
function(scribex_place target folder)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${folder}" RUNTIME_OUTPUT_DIRECTORY "${folder}")
endfunction()

# scribex_register(<reg-template>): adds a fragment of .reg text to the
# default.reg of the install tree. The fragment may use @PRODUCT@, @SMELTER@,
# @OFFICE_ADDIN@, @OFFICE@ and @BIN@ for the folders, already escaped.
function(scribex_register template)
  set_property(GLOBAL APPEND PROPERTY SCRIBEX_REG_FRAGMENTS "${template}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${template}")
endfunction()

function(scribex_write_default_reg)
  scribex_reg_path(PRODUCT "${SCRIBEX_PRODUCT_DIR}")
  scribex_reg_path(SMELTER "${SCRIBEX_SMELTER_DIR}")
  scribex_reg_path(OFFICE_ADDIN "${SCRIBEX_OFFICE_ADDIN_DIR}")
  scribex_reg_path(OFFICE "${SCRIBEX_OFFICE_DIR}")
  scribex_reg_path(BIN "${SCRIBEX_BIN_DIR}")
  get_property(fragments GLOBAL PROPERTY SCRIBEX_REG_FRAGMENTS)
  set(text "Windows Registry Editor Version 5.00\n")
  foreach(f ${fragments})
    file(READ "${f}" body)
    string(CONFIGURE "${body}" body @ONLY)
    string(APPEND text "\n${body}")
  endforeach()
  file(WRITE "${SCRIBEX_BIN_DIR}/default.reg.new" "${text}")
  file(COPY_FILE "${SCRIBEX_BIN_DIR}/default.reg.new" "${SCRIBEX_BIN_DIR}/default.reg" ONLY_IF_DIFFERENT)
  file(REMOVE "${SCRIBEX_BIN_DIR}/default.reg.new")
endfunction()

# scribex_module_layer(<target> <folder>): gives a module folder's target an
# include root of its own that holds only that folder, as "<folder>/...".
# A target then finds the headers of exactly the layers it links, so an
# include of a layer above (or of a folder it does not depend on) fails to
# compile instead of working by accident.
function(scribex_module_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/include/module/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/module/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
