# Headers most units of the views and of their tests include, parsed once into a precompiled
# header instead of once per unit. A precompiled header takes 100-250 MB of disk, so only the views
# layer and its tests (most of the build's units) have one, the tests sharing a single one.
set(VASDEL_PCH_VIEWS <algorithm> <chrono> <filesystem> <functional> <map> <memory> <optional>
                     <string> <string_view> <unordered_map> <utility> <variant> <vector>
                     <fmt/format.h> <json/json.hpp> <ui/ui.hpp> <ui/kit/theme.hpp>
                     <records/tabs.hpp> <records/spaces.hpp> <records/icons.hpp>)
set(VASDEL_PCH_VIEWS_TESTS ${VASDEL_PCH_VIEWS} <support/test_paths.hpp> <gtest/gtest.h>
                           <ui/testing.hpp> <api/client.hpp> <views/host_session.hpp>
                           <support/fake_host.hpp>)

# Units of a target compiled together, a few of one folder to a batch: the headers they share are
# parsed, and the inline functions and templates they share are instantiated and optimised, once a
# batch instead of once a unit. A batch is compiled anew when any of its units changes, so the size
# weighs the whole build's cost against the rebuild after touching one file; 0 compiles every unit
# on its own.
set(VASDEL_UNITY_BATCH 4 CACHE STRING "Units compiled together in one batch (0: none)")
# A test unit's compile is mostly the headers and templates it shares with its neighbours (the
# optimiser takes little of it): eight to a batch compile in about 70 % of the time of two
# batches of four.
set(VASDEL_UNITY_TEST_BATCH 8 CACHE STRING "Test units compiled together in one batch")
# A batch of the views' sources also holds no more than this much source text, and a larger source
# is compiled on its own: otherwise touching a small file recompiles a large neighbour with it, and
# the rebuild after a one-file change waits for the batch (a batch of views code compiles at about
# 0.5-1 CPU-second per kilobyte). The bound costs the whole build compile time (a unit on its own
# parses and instantiates again what a batch shares), so only the layers most edited have it; the
# others' batches and the tests' have none.
set(VASDEL_UNITY_BYTES 20000 CACHE STRING "Source bytes a batch of a bounded layer holds at most (0: no bound)")
set(VASDEL_UNITY_BOUNDED_LAYERS vasdel_views CACHE STRING "Layers whose batches hold at most VASDEL_UNITY_BYTES")
# A bounded layer's units are put in the first batch of their folder with room (by their
# file-local names, as the tests' are), not only in the last one, so that a folder's small sources
# between large ones still share batches. Its batches still hold at most VASDEL_UNITY_BATCH units:
# eight small sources at the bound compile in 25-35 CPU-seconds, past what the rebuild after
# touching one of them should take.
# Sources compiled on their own, paths relative to the checkout: those whose file-local names clash
# with a neighbour's, those defining a function of the same name as a neighbour's (another
# overload would be chosen without a word), and those whose namespace-wide using-directives would
# change what a neighbour's names mean. Sources with options of their own (defines, no precompiled header) and
# generated ones are always compiled on their own.
set(VASDEL_UNITY_APART
  src/ui/platform/qt_services.cpp  # its Qt meta-object code is included by name
  tests/json/alloc_count.cpp  # the global allocation functions, which no caller may be inlined beside
  bench/json/heap_count.cpp  # likewise
  # Units whose file-local names clash with a neighbour's, or that define a function of a
  # neighbour's name (the tests and benchmarks are spread over batches by their names instead).
  src/remote/http_stream.cpp
  src/remote/ws.cpp
  src/views/blocks/canvas_choices.cpp
  src/views/canvas/detail/canvas_order.cpp
  src/views/diagram/diagram_camera.cpp
  src/views/model/rich/rich_text.cpp
  src/views/rich_text/rich_text_keys.cpp
  src/views/editor/slash_menu/slash_matches.cpp
  src/views/model/forge_markdown/forge_markdown.cpp
  src/views/model/forge_markdown/html_markdown.cpp
  src/views/model/pr_card/pr_card.cpp
  src/views/issues/issues_order.cpp
  src/views/pages/issues/issues_page.cpp
  src/views/pages/issues/issues_render.cpp
  src/views/pages/pull_request/pr_render.cpp
  src/views/model/pull_request/pull_request.cpp
  src/views/root/panels/window_layout.cpp
  # Qt's application header names the X display type, which a neighbour's using-directive makes
  # ambiguous with the framework's own Display.
  tests/ui/platform_test.cpp
  # Units whose own headers are most of a batch's compile: alone, touching a small neighbour does
  # not compile them again (the agents board's and canvas's headers, about 6 s).
  src/views/pages/listing/listing_board.cpp
  )

# Two units of one batch that each define a file-local name of the same spelling fail the build
# (cmake/batch_names.cpp), before one calls the other's function without a word.
if(VASDEL_UNITY_BATCH GREATER 1)
  add_executable(vasdel_batch_names "${CMAKE_CURRENT_LIST_DIR}/batch_names.cpp")
  target_link_libraries(vasdel_batch_names PRIVATE vasdel_options)
endif()

# The name check, built while configuring too: a target whose units are spread over batches by
# their names (vasdel_unity SPREAD) asks it what each unit defines file-locally.
if(VASDEL_UNITY_BATCH GREATER 1)
  set(VASDEL_NAMES_TOOL "${CMAKE_BINARY_DIR}/configure/vasdel_batch_names")
  set(names_source "${CMAKE_CURRENT_LIST_DIR}/batch_names.cpp")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${names_source}")
  if(NOT EXISTS "${VASDEL_NAMES_TOOL}" OR "${names_source}" IS_NEWER_THAN "${VASDEL_NAMES_TOOL}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/configure")
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -std=c++20 -O1 -o "${VASDEL_NAMES_TOOL}" "${names_source}"
                    RESULT_VARIABLE names_built ERROR_VARIABLE names_error)
    if(NOT names_built EQUAL 0)
      message(FATAL_ERROR "the name check does not compile:\n${names_error}")
    endif()
  endif()
endif()

# vasdel_unity(<target> [BYTES <bound>] [UNITS <n>] [SPREAD]): compiles the target's units in
# batches of at most <n> units (VASDEL_UNITY_BATCH without it), each holding at most <bound> bytes
# of source (none without it). SPREAD puts each unit in the folder's first batch whose units
# define none of its file-local names, instead of keeping a unit that clashes with a neighbour out
# of every batch (VASDEL_UNITY_APART); units with using-directives at namespace scope share a batch
# only with units bringing in the same namespaces. What a test unit holds in its own namespace
# (named after its file, cmake/batch_names.cpp) clashes with no neighbour.
function(vasdel_unity target)
  cmake_parse_arguments(U "SPREAD" "BYTES;UNITS" "" ${ARGN})
  if(NOT U_BYTES)
    set(U_BYTES 0)
  endif()
  if(NOT U_UNITS)
    set(U_UNITS ${VASDEL_UNITY_BATCH})
  endif()
  if(U_SPREAD)
    set(U_SPREAD ON)
  else()
    set(U_SPREAD OFF)
  endif()
  if(VASDEL_UNITY_BATCH GREATER 1)
    # Sources are still added after the target is made, so the batches are made once the folder's
    # file has been read.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL vasdel_unity_batches [[${target}]] [[${U_BYTES}]] [[${U_UNITS}]] [[${U_SPREAD}]])")
  endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/UnitySpread.cmake")

# CMake's own batches name their units by absolute path, so a clone in another folder would find
# none of them in the compiler cache: these name them relative to the batch, which is the same in
# every clone whose build folder sits at the same place in it.
function(vasdel_unity_batches target bound units spread)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(out "${CMAKE_BINARY_DIR}/unity/${target}")
  set(keys)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
    if(NOT path MATCHES "\\.cpp$" OR path MATCHES "^${CMAKE_BINARY_DIR}/")
      continue()
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    set(own "")
    foreach(property IN ITEMS SKIP_PRECOMPILE_HEADERS COMPILE_DEFINITIONS COMPILE_OPTIONS
                              COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own ON)
      endif()
    endforeach()
    if(own OR rel IN_LIST VASDEL_UNITY_APART)
      continue()
    endif()
    get_filename_component(folder "${rel}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(dir_${key} "${folder}")
    list(APPEND keys ${key})
    list(APPEND files_${key} "${path}")
  endforeach()
  list(REMOVE_DUPLICATES keys)
  # A spread target with a byte bound hands the units its folders leave alone (a folder of one
  # small source, or one whose others fill its batches) to the folder above, whose batches take
  # them from all its folders: left_dirs names the folders holding such units, left_<key> them.
  set(left_dirs "")
  foreach(key IN LISTS keys)
    list(LENGTH files_${key} count)
    if(spread AND bound GREATER 0 AND count LESS 2)
      vasdel_unity_leave("${files_${key}}" "${dir_${key}}" ${bound})
      continue()
    endif()
    if(count LESS 2)
      continue()
    endif()
    if(spread)
      vasdel_unity_spread("${files_${key}}" ${units} spread_batches ${bound})
      set(batch_index 0)
      foreach(joined IN LISTS spread_batches)
        string(REPLACE "|" ";" group "${joined}")
        list(LENGTH group taken)
        if(bound GREATER 0 AND taken EQUAL 1)
          vasdel_unity_leave("${group}" "${dir_${key}}" ${bound})
          continue()
        endif()
        vasdel_unity_batch(${target} "${out}/${key}_${batch_index}.cpp" "${group}" batch_index)
      endforeach()
      continue()
    endif()
    # The folder's files in order, a batch closed when it is full or the next file would take it
    # past the bound; a file over the bound on its own stays out of every batch.
    set(group "")
    set(group_size 0)
    set(batch_index 0)
    foreach(path IN LISTS files_${key})
      file(SIZE "${path}" size)
      math(EXPR grown "${group_size} + ${size}")
      list(LENGTH group taken)
      if(taken GREATER 0 AND (taken EQUAL units OR (bound GREATER 0 AND grown GREATER bound)))
        vasdel_unity_batch(${target} "${out}/${key}_${batch_index}.cpp" "${group}" batch_index)
        set(group "")
        set(group_size 0)
        set(grown ${size})
      endif()
      if(bound GREATER 0 AND size GREATER bound)
        continue()
      endif()
      list(APPEND group "${path}")
      set(group_size ${grown})
    endforeach()
    vasdel_unity_batch(${target} "${out}/${key}_${batch_index}.cpp" "${group}" batch_index)
  endforeach()
  # The units left alone climb a folder at a time, the deepest folders first, and are batched
  # with those of the folder's other subfolders and its own, up to the layer's top folder
  # (src/<layer>); what is still alone there stays so.
  while(left_dirs)
    set(deepest 0)
    foreach(dir IN LISTS left_dirs)
      string(REGEX REPLACE "[^/]" "" slashes "${dir}")
      string(LENGTH "${slashes}" depth)
      if(depth GREATER deepest)
        set(deepest ${depth})
      endif()
    endforeach()
    if(deepest LESS 2)
      break()
    endif()
    set(up_dirs "")
    set(waiting "")
    foreach(dir IN LISTS left_dirs)
      string(REGEX REPLACE "[^/]" "" slashes "${dir}")
      string(LENGTH "${slashes}" depth)
      if(depth LESS deepest)
        list(APPEND waiting "${dir}")
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${dir}" key)
      get_filename_component(up "${dir}" DIRECTORY)
      string(MAKE_C_IDENTIFIER "${up}" up_key)
      list(APPEND up_dirs "${up}")
      list(APPEND climbing_${up_key} ${left_${key}})
      set(left_${key} "")
    endforeach()
    list(REMOVE_DUPLICATES up_dirs)
    set(left_dirs "${waiting}")
    foreach(up IN LISTS up_dirs)
      string(MAKE_C_IDENTIFIER "${up}" up_key)
      # The folder's own units left alone join those climbing into it.
      list(APPEND climbing_${up_key} ${left_${up_key}})
      set(left_${up_key} "")
      list(REMOVE_ITEM left_dirs "${up}")
      list(LENGTH climbing_${up_key} count)
      if(count LESS 2)
        vasdel_unity_leave("${climbing_${up_key}}" "${up}" ${bound})
        continue()
      endif()
      vasdel_unity_spread("${climbing_${up_key}}" ${units} spread_batches ${bound})
      set(batch_index 0)
      foreach(joined IN LISTS spread_batches)
        string(REPLACE "|" ";" group "${joined}")
        list(LENGTH group taken)
        if(taken EQUAL 1)
          vasdel_unity_leave("${group}" "${up}" ${bound})
          continue()
        endif()
        vasdel_unity_batch(${target} "${out}/${up_key}__${batch_index}.cpp" "${group}" batch_index)
      endforeach()
    endforeach()
  endwhile()
  get_property(batches TARGET ${target} PROPERTY VASDEL_UNITY_BATCHES)
  if(batches)
    get_property(units TARGET ${target} PROPERTY VASDEL_UNITY_UNITS)
    set(stamp "${out}/names.ok")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND vasdel_batch_names "${stamp}" ${batches}
      DEPENDS vasdel_batch_names ${batches} ${units}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      COMMENT "Checking the file-local names in the batches of ${target}"
      VERBATIM)
    add_custom_target(${target}_batch_names ALL DEPENDS "${stamp}")
  endif()
endfunction()

# Marks <units> of folder <dir> (relative to the checkout) as left alone in vasdel_unity_batches,
# unless a unit is over <bound> (compiled alone in any case).
macro(vasdel_unity_leave units dir bound)
  string(MAKE_C_IDENTIFIER "${dir}" leave_key)
  foreach(leave_path IN ITEMS ${units})
    file(SIZE "${leave_path}" leave_size)
    if(NOT leave_size GREATER ${bound})
      list(APPEND left_${leave_key} "${leave_path}")
      list(APPEND left_dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES left_dirs)
endmacro()

# One batch of <members> (two or more; a single one stays as it is), written to <batch>;
# <counter> names the variable counting the folder's batches.
function(vasdel_unity_batch target batch members counter)
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  get_filename_component(out "${batch}" DIRECTORY)
  set(text "")
  foreach(path IN LISTS members)
    file(RELATIVE_PATH include "${out}" "${path}")
    string(APPEND text "#include \"${include}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}")
  target_sources(${target} PRIVATE "${batch}")
  # The units are no longer the main file, so GCC would report a class of theirs holding a type
  # of their own file as if a header leaked it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties("${batch}" TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set_source_files_properties(${members} TARGET_DIRECTORY ${target}
                              PROPERTIES HEADER_FILE_ONLY ON)
  set_property(TARGET ${target} APPEND PROPERTY VASDEL_UNITY_BATCHES "${batch}")
  set_property(TARGET ${target} APPEND PROPERTY VASDEL_UNITY_UNITS ${members})
  math(EXPR next "${${counter}} + 1")
  set(${counter} ${next} PARENT_SCOPE)
endfunction()

# What the views' test units and the holder of their precompiled header are compiled with beside
# vasdel_test_flags.
function(vasdel_views_test_flags target)
  target_link_libraries(${target} PRIVATE Qt6::Gui)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# What every test unit is compiled with, the shared precompiled header's holder included.
function(vasdel_test_flags target)
  # The folders are read at run time (tests/support/test_paths.hpp): `VASDEL_BINARY_DIR "/x.png"`
  # still reads as a path, and no unit holds the checkout's own folders, so a clone in another
  # folder is served the same objects by the compiler cache.
  target_compile_definitions(${target} PRIVATE
    [[VASDEL_FIXTURES_DIR=::test_support::fixtures_dir()+""]]
    [[VASDEL_BINARY_DIR=::test_support::binary_dir()+""]])
  # The test units themselves (not the layers they test, nor the fake host the benchmarks time)
  # gain nothing from the optimiser but its compile time. -Og keeps the few passes that shrink the
  # code (inlining the small calls every expectation makes), which -O0 would emit out of line
  # five times over: a test unit compiles in about 15 % less time than at -O1, and a test runs the
  # layers' code, compiled as before, all the same.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# One static library per layer. Sources are picked up from the layer's folders, so adding a file
# needs no CMake edit; each folder listed is globbed on its own (not recursively), which keeps
# sub-layers such as src/ui/kit in their own library.
function(vasdel_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A layer with no code yet still exists as a library, so its dependants link the same way
    # from the first day.
    set(stub "${CMAKE_BINARY_DIR}/layer_stubs/${name}.cpp")
    file(CONFIGURE OUTPUT "${stub}" CONTENT "// ${name} has no sources yet.\n")
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  # Remembered for the include check (vasdel_write_layer_map).
  set_property(GLOBAL APPEND PROPERTY VASDEL_LAYERS ${name})
  set_property(GLOBAL PROPERTY VASDEL_LAYER_DIRS_${name} ${L_DIRS})
  set(layer_deps)
  foreach(dep IN LISTS L_DEPS L_PRIVATE_DEPS)
    if(dep MATCHES "^vasdel_")
      list(APPEND layer_deps ${dep})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VASDEL_LAYER_DEPS_${name} ${layer_deps})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE vasdel_options ${L_PRIVATE_DEPS})
  # Every function in a section of its own: the client's link lays out the code its start and
  # its idle window run side by side (src/startup.order) and leaves out what nothing calls.
  target_compile_options(${name} PRIVATE -ffunction-sections)
  if(name IN_LIST VASDEL_UNITY_BOUNDED_LAYERS)
    vasdel_unity(${name} BYTES ${VASDEL_UNITY_BYTES} SPREAD)
  else()
    vasdel_unity(${name})
  endif()
endfunction()

# A part of the program kept in a library of its own, "vasdel-<name>.so" beside the client,
# loaded the first time it is needed (src/core/module.hpp), so the libraries only it links are
# not loaded at every start. The tests and benchmarks, which live in folders of their own, find
# the modules through their search path (vasdel_finds_modules).
function(vasdel_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  set(target vasdel_module_${name})
  add_library(${target} MODULE ${M_SOURCES})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE ${M_DEPS} vasdel_options)
  # Only the entry is exported; a symbol the module lacks fails the build, not the first call.
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "vasdel-${name}" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  if(NOT TARGET vasdel_modules)
    add_custom_target(vasdel_modules)
  endif()
  add_dependencies(vasdel_modules ${target})
endfunction()

# A program outside the build's top folder that may load a module: built after them, and
# finding them there.
function(vasdel_finds_modules target)
  set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH "${CMAKE_BINARY_DIR}")
  add_dependencies(${target} vasdel_modules)
endfunction()

# Every test has a limit of its own, so one that hangs fails fast under its own name whichever
# way ctest is run. The slowest test takes a few seconds; sanitizer builds run several times slower.
if(VASDEL_SANITIZE)
  set(VASDEL_TEST_TIMEOUT 240)
else()
  set(VASDEL_TEST_TIMEOUT 60)
endif()

# One GoogleTest binary per area. Tests are discovered when ctest runs, not at build time, so a
# test binary that needs a display or a sanitizer runtime never runs during the build.
function(vasdel_test_area area)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target vasdel_${area}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${T_DEPS} vasdel_test_support GTest::gtest GTest::gmock
                                          GTest::gtest_main vasdel_options)
  # A list-valued ENVIRONMENT reaches discovered tests split into separate properties, so the
  # sanitizer options are compiled into the binary instead.
  if(VASDEL_SANITIZE)
    target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/sanitizer_defaults.cpp")
  endif()
  vasdel_test_flags(${target})
  vasdel_finds_modules(${target})
  vasdel_unity(${target} UNITS ${VASDEL_UNITY_TEST_BATCH} SPREAD)
  # The views' tests share one precompiled header (tests/CMakeLists.txt), made as they are all
  # compiled: as position-independent code with Qt's interface (which some of them use) and without
  # Qt's keyword macros (which would clash with the framework's names).
  if(T_DEPS MATCHES "vasdel_(views|app)(;|$)" AND TARGET vasdel_views_test_pch)
    vasdel_views_test_flags(${target})
    target_precompile_headers(${target} REUSE_FROM vasdel_views_test_pch)
  else()
    # Where no shared header brings it, what the folders' names expand to is declared first.
    target_compile_options(${target} PRIVATE "SHELL:-include support/test_paths.hpp")
  endif()
  # Discovered tests take their properties as a flat list, so a property holding a list (two
  # labels) would shift every later pair and drop the time limit: extra labels go on the folder.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${area}
      TIMEOUT ${VASDEL_TEST_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${T_LABELS})
  endif()
endfunction()

# One Google Benchmark binary per area under bench/<area>/.
function(vasdel_bench_area area)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${area} ${sources} $<TARGET_OBJECTS:vasdel_allocator>)
  target_link_libraries(bench_${area} PRIVATE ${B_DEPS} benchmark::benchmark vasdel_options)
  # Helpers every area shares (bench/present.hpp).
  target_include_directories(bench_${area} PRIVATE "${CMAKE_SOURCE_DIR}/bench")
  vasdel_finds_modules(bench_${area})
  target_compile_definitions(bench_${area} PRIVATE VASDEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # A benchmark unit, like a test unit, mostly parses and instantiates what its neighbours do.
  vasdel_unity(bench_${area} UNITS ${VASDEL_UNITY_TEST_BATCH} SPREAD)
  set_property(GLOBAL APPEND PROPERTY VASDEL_BENCHES bench_${area})
endfunction()

# Writes, for every source folder of a layer, the folders its files may include headers from: its
# own layer's and those of every layer below it. cmake/CheckLayers.cmake reads the file.
function(vasdel_write_layer_map file)
  get_property(layers GLOBAL PROPERTY VASDEL_LAYERS)
  set(text "")
  foreach(layer IN LISTS layers)
    set(seen ${layer})
    set(queue ${layer})
    while(queue)
      list(POP_FRONT queue current)
      get_property(deps GLOBAL PROPERTY VASDEL_LAYER_DEPS_${current})
      foreach(dep IN LISTS deps)
        if(NOT dep IN_LIST seen)
          list(APPEND seen ${dep})
          list(APPEND queue ${dep})
        endif()
      endforeach()
    endwhile()
    set(allowed)
    foreach(l IN LISTS seen)
      get_property(dirs GLOBAL PROPERTY VASDEL_LAYER_DIRS_${l})
      list(APPEND allowed ${dirs})
    endforeach()
    get_property(own GLOBAL PROPERTY VASDEL_LAYER_DIRS_${layer})
    foreach(dir IN LISTS own)
      string(REPLACE ";" "," allowed_text "${allowed}")
      string(APPEND text "${layer} ${dir} ${allowed_text}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}")
endfunction()

# vasdel_json_instances(<layer> <folder>...): a generated unit of <layer> that compiles, once, the
# codecs the folders' headers declare with JSON_COMPILED_ONCE (src/json/describe.hpp). Every
# header of the folders is included, so a new header or description needs no edit here.
function(vasdel_json_instances target)
  set(text "// Generated by vasdel_json_instances (cmake/VasdelTargets.cmake).\n"
           "#include \"json/describe.hpp\"\n#undef JSON_INSTANCE_KIND\n#define JSON_INSTANCE_KIND\n")
  foreach(dir IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.hpp")
    list(SORT headers)
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${header}")
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
  endforeach()
  string(JOIN "" text ${text})
  set(out "${CMAKE_BINARY_DIR}/generated/${target}_json_instances.cpp")
  file(CONFIGURE OUTPUT "${out}" CONTENT "${text}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
