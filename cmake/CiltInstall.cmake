# cmake --install: the libraries, their headers, the programs, a CMake
# package (find_package(Cilt) gives one imported target Cilt::<library> per
# library) and one pkg-config file per library (cilt-<library>.pc).
include(CMakePackageConfigHelpers)

set(CILT_LIBRARIES
  il_rice il_vbyte_lzma il_repair repair_postings
  bitrank bitmap delta_codes rmq_succinct permutation_support permutation_mrrr bitsequence_builder
  lz_support lz_parser lz77_parser lzend_common lzend_parser lzend2_parser
  extractor extractor77 extractor_end extractor_end2
  sa_index)
# Static helpers that a shared library above names as a public dependency.
set(CILT_STATIC_DEPENDENCIES lzma_adapter record_sort)
set(CILT_PROGRAMS cilt vornex repair_convert repair_build_bitmap repair_build_index repair_compress_dictionary)

set(cilt_installed)
foreach(lib ${CILT_LIBRARIES} ${CILT_STATIC_DEPENDENCIES})
  if(TARGET ${lib})
    list(APPEND cilt_installed ${lib})
    # Installed headers keep the source layout under include/cilt.
    target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/cilt>)
  endif()
endforeach()
# The byte-code library is a 32-bit build: its callers must see the 32-bit
# il_ulong of il/interface.h.
if(TARGET il_vbyte_lzma)
  set_property(TARGET il_vbyte_lzma APPEND PROPERTY
    INTERFACE_COMPILE_DEFINITIONS $<INSTALL_INTERFACE:IL_32BIT_BUILD>)
endif()

install(TARGETS ${cilt_installed} EXPORT CiltTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(program ${CILT_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

foreach(dir il il_rice il_vbyte_lzma il_repair succinct lz sa_index support)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cilt/${dir}
    OPTIONAL FILES_MATCHING PATTERN "*.h")
endforeach()

set(cilt_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Cilt)
install(EXPORT CiltTargets NAMESPACE Cilt:: DESTINATION ${cilt_cmake_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/CiltConfig.cmake.in
  ${CMAKE_BINARY_DIR}/CiltConfig.cmake INSTALL_DESTINATION ${cilt_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/CiltConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/CiltConfig.cmake ${CMAKE_BINARY_DIR}/CiltConfigVersion.cmake
  DESTINATION ${cilt_cmake_dir})

# pkg-config: the runtime path goes into Libs, so that a program linked with
# it finds the library without LD_LIBRARY_PATH.
file(RELATIVE_PATH CILT_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(lib ${CILT_LIBRARIES})
  if(TARGET ${lib})
    set(CILT_PC_NAME ${lib})
    set(CILT_PC_CFLAGS "")
    if(lib STREQUAL "il_vbyte_lzma")
      set(CILT_PC_CFLAGS " -DIL_32BIT_BUILD")
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/cmake/cilt-library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/cilt-${lib}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/cilt-${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endif()
endforeach()
