# cmake --install puts the headers in <prefix>/include/vardex and a CMake
# package in <prefix>/share/cmake/vardex, so that another project's
#   find_package(vardex) + target_link_libraries(x PRIVATE vardex::vardex)
# compiles `#include "vardex.h"` as C++17 or later. The framework is
# header-only: the package fits every architecture.
include(CMakePackageConfigHelpers)

set(VARDEX_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/vardex)
install(TARGETS vardex EXPORT vardexTargets)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vardex/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vardex
        FILES_MATCHING PATTERN "*.h")
install(EXPORT vardexTargets NAMESPACE vardex:: DESTINATION ${VARDEX_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vardexConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vardexConfig.cmake INSTALL_DESTINATION ${VARDEX_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vardexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vardexConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/vardexConfigVersion.cmake
        DESTINATION ${VARDEX_PACKAGE_DIR})
