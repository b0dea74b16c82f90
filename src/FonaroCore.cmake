# fonaro_core is everything that needs no window: the text codec, the row
# storage, the grid's model and the file formats. It links Qt Core (and ICU,
# whose collation keys the sort reads as bytes) alone, so a widget header
# included there does not even compile. Included by src/CMakeLists.txt and by
# the fuzz targets' own project (fuzz/), which build it with their flags.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# Workbooks are written through Debian's libxlsxwriter, a C library without widgets.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_library(fonaro_core STATIC)
target_include_directories(fonaro_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(fonaro_core PUBLIC Qt6::Core PRIVATE PkgConfig::ICU PkgConfig::XLSXWRITER)
foreach(folder IN ITEMS platform/core platform/grid/model files/format editing/model platform/controls/model)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/${folder} ${CMAKE_CURRENT_BINARY_DIR}/core/${folder})
endforeach()
