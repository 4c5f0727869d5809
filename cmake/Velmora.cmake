# Shared build settings and the helpers every module's CMakeLists uses.

add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(VELMORA_WERROR)
  target_compile_options(velmora_warnings INTERFACE -Werror)
endif()

# The same arithmetic on every processor: no fusing of a * b + c into one rounding (ARM64
# compilers do it by default), so a run recorded on one machine replays on another.
add_compile_options(-ffp-contract=off)

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_module(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Defines the library target <name>; headers are included as "platform/<module>/x.h"
# or "<subsystem>/x.h" relative to src/.
function(velmora_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE velmora_warnings ${M_PRIVATE_DEPS})
endfunction()

# velmora_test(<target> LABELS ... SOURCES ... LIBS ...)
# One GoogleTest executable; every test in it carries the given ctest labels.
find_package(GTest REQUIRED)
include(GoogleTest)
function(velmora_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} velmora_test_support GTest::gtest GTest::gtest_main velmora_warnings)
  gtest_discover_tests(${target} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# velmora_bench(<target> SOURCES ... LIBS ...)
# A Google Benchmark executable using the shared main that prints ratios against a baseline.
function(velmora_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} velmora_bench_main velmora_warnings)
endfunction()

# velmora_link_components(<target> <lib>...)
# Links component libraries whole, so the static registrations of components that
# nothing references by name (scenes bind them at run time) are kept. Their object
# files go into the target directly, once each; the archives then only resolve
# what the objects do not define (so nothing is defined twice).
function(velmora_link_components target)
  foreach(lib IN LISTS ARGN)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# Every library that registers components, engine and game alike.
set(VELMORA_COMPONENT_LIBS
  platform_physics platform_nav platform_waypoints platform_anim platform_tween platform_render platform_ui platform_audio
  game_state game_level game_player game_quests game_menus game_enemies game_effects game_vehicle)
