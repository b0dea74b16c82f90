# The fuzz targets in the suite: one test builds them (scripts/fuzz --build,
# into build-fuzz/), then each runs for FONARO_FUZZ_SECONDS. Label: fuzz.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
set(FONARO_FUZZ_SECONDS 20 CACHE STRING "How long the suite runs each fuzz target")

add_test(NAME fuzz_build COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz --build)
set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz_targets LABELS fuzz TIMEOUT 900)
foreach(target IN LISTS FONARO_FUZZ_TARGETS)
  add_test(NAME fuzz_${target} COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz --run ${target} ${FONARO_FUZZ_SECONDS})
  set_tests_properties(fuzz_${target} PROPERTIES FIXTURES_REQUIRED fuzz_targets LABELS fuzz TIMEOUT 600)
endforeach()
