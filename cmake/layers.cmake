# The game's layers (docs/architecture.md): every folder is one static library that may use only
# the layers below it. Included by the root CMakeLists.txt, which adds the layers lowest first:
#
#   golf_add_layer(NAME golf_play FOLDER play DEPENDS golf_services [LIBS lib...] [EXCLUDE dir...])
#
#   - Sources: every .cpp under FOLDER, found again as files come and go. Sub-folders with a
#     CMakeLists.txt of their own (a tool, an engine-free part) and EXCLUDE'd sub-folders are
#     left out. What builds itself is added first: FOLDER/CMakeLists.txt when there is one
#     (which then adds its sub-folders itself), else each sub-folder's CMakeLists.txt. Their
#     targets may be named in DEPENDS. When FOLDER/CMakeLists.txt defines the layer's target
#     itself, golf_add_layer only gives it its layers and its checks.
#   - A FOLDER that does not exist or has no sources yet is skipped; a layer that names it in
#     DEPENDS stands on what it would have stood on instead.
#   - DEPENDS: lower layers, already added (so the order of the calls is the order of the
#     layers). LIBS: outside libraries. Both are PUBLIC.
#   - The build refuses a call back up twice over: a file of the layer may include only headers
#     of its own folder and of the layers below it (checked whenever a file of the layer changes),
#     and the whole library is linked on its own against only those layers
#     (`<name>_link_check`), which fails on any symbol that only a higher layer defines.
#
#   golf_declare_layer(TARGET target FOLDER dir ALLOWED dir... [DEPENDS target...])
#
#   The same checks for a library that its folder's own CMakeLists.txt defines (engine, core):
#   ALLOWED lists the folders its files may include from.
#
# The same file runs as a script, once per layer, for the include check:
#   cmake -DLAYER_FILE=<the layer's description> -P layers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  # ---------------------------------------------------------------- script mode
  cmake_minimum_required(VERSION 3.25)
  include(${LAYER_FILE})  # LAYER_NAME, LAYER_ROOT, LAYER_ALLOWED, LAYER_FILES, LAYER_STAMP
  # Every top-level folder of the source tree is some layer, a tool or a test: any of them that
  # is not allowed is above this layer (or beside it).
  file(GLOB top_entries LIST_DIRECTORIES true RELATIVE ${LAYER_ROOT} ${LAYER_ROOT}/*)
  set(folders "")
  foreach(entry IN LISTS top_entries)
    if(IS_DIRECTORY ${LAYER_ROOT}/${entry})
      list(APPEND folders ${entry})
    endif()
  endforeach()
  set(problems "")
  foreach(file IN LISTS LAYER_FILES)
    if(NOT EXISTS ${file})
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^([^/]+)/")
        continue()
      endif()
      set(folder ${CMAKE_MATCH_1})
      if(folder IN_LIST folders AND NOT folder IN_LIST LAYER_ALLOWED)
        file(RELATIVE_PATH shown ${LAYER_ROOT} ${file})
        list(APPEND problems "  ${shown} includes \"${header}\"")
      endif()
    endforeach()
  endforeach()
  if(problems)
    string(REPLACE ";" "\n" problems "${problems}")
    string(REPLACE ";" ", " allowed "${LAYER_ALLOWED}")
    message(FATAL_ERROR "${LAYER_NAME} may include only from ${allowed} (the layers below it), "
                        "but:\n${problems}\nA lower layer tells a higher one through an event "
                        "or a hook the higher one sets (docs/architecture.md).")
  endif()
  file(TOUCH ${LAYER_STAMP})
  return()
endif()

# ---------------------------------------------------------------- configure mode

set(GOLF_LAYERS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The folders a layer's files may include from: its own and those of the layers under it.
function(_golf_layer_remember name folders)
  set_property(GLOBAL PROPERTY GOLF_LAYER_FOLDERS_${name} "${folders}")
  set_property(GLOBAL APPEND PROPERTY GOLF_LAYERS ${name})
endfunction()

# DEPENDS with skipped layers replaced by what they stood on; fails on a name that is not a
# lower layer or target.
function(_golf_layer_resolve out layer)
  set(resolved "")
  foreach(dep IN LISTS ARGN)
    get_property(skipped GLOBAL PROPERTY GOLF_LAYER_STANDS_ON_${dep} SET)
    if(skipped)
      get_property(standsOn GLOBAL PROPERTY GOLF_LAYER_STANDS_ON_${dep})
      list(APPEND resolved ${standsOn})
    elseif(TARGET ${dep})
      list(APPEND resolved ${dep})
    else()
      message(FATAL_ERROR "${layer}: '${dep}' is not a layer added before it; layers are added "
                          "lowest first and depend only on lower ones")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES resolved)
  set(${out} "${resolved}" PARENT_SCOPE)
endfunction()

function(_golf_layer_checks name allowed files)
  set(description ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.includes-checked)
  file(CONFIGURE OUTPUT ${description} CONTENT [[
set(LAYER_NAME "@name@")
set(LAYER_ROOT "@CMAKE_SOURCE_DIR@")
set(LAYER_ALLOWED "@allowed@")
set(LAYER_FILES "@files@")
set(LAYER_STAMP "@stamp@")
]] @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER_FILE=${description} -P ${GOLF_LAYERS_SCRIPT}
    DEPENDS ${files} ${description} ${GOLF_LAYERS_SCRIPT}
    COMMENT "Checking that ${name} includes nothing from the layers above it"
    VERBATIM)
  add_custom_target(${name}_include_check DEPENDS ${stamp})
  add_dependencies(${name} ${name}_include_check)

  if(GOLF_LAYER_LINK_CHECK)
    set(main ${CMAKE_BINARY_DIR}/layers/link_check_main.cpp)
    if(NOT EXISTS ${main})
      file(WRITE ${main} "// Links one layer whole against only the layers below it.\nint main() { return 0; }\n")
    endif()
    add_executable(${name}_link_check ${main})
    target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    set_target_properties(${name}_link_check PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
  endif()
endfunction()

# The layer's sources and headers as its target lists them, with relative paths made whole.
function(_golf_target_files out target folder)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    list(APPEND files ${source})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.hpp)
  list(APPEND files ${headers})
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(golf_declare_layer)
  cmake_parse_arguments(L "" "TARGET;FOLDER" "ALLOWED" ${ARGN})
  _golf_target_files(files ${L_TARGET} ${L_FOLDER})
  _golf_layer_remember(${L_TARGET} "${L_ALLOWED}")
  _golf_layer_checks(${L_TARGET} "${L_ALLOWED}" "${files}")
endfunction()

function(golf_add_layer)
  cmake_parse_arguments(L "" "NAME;FOLDER" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${L_FOLDER})
  set(sources "")
  set(headers "")
  if(IS_DIRECTORY ${dir})
    # What builds itself first: the folder's own CMakeLists.txt, or else those of its
    # sub-folders. Their targets may be named in DEPENDS; their sources stay out of the layer.
    file(GLOB_RECURSE own_lists ${dir}/CMakeLists.txt)
    set(left_out ${L_EXCLUDE})
    foreach(list_file IN LISTS own_lists)
      get_filename_component(sub ${list_file} DIRECTORY)
      if(sub STREQUAL dir)
        continue()
      endif()
      file(RELATIVE_PATH sub ${dir} ${sub})
      list(APPEND left_out ${sub})
      if(NOT EXISTS ${dir}/CMakeLists.txt AND NOT sub MATCHES "/")
        add_subdirectory(${dir}/${sub} ${CMAKE_BINARY_DIR}/${L_FOLDER}/${sub})
      endif()
    endforeach()
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${L_FOLDER})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.hpp)
    foreach(sub IN LISTS left_out)
      list(FILTER sources EXCLUDE REGEX "^${dir}/${sub}/")
      list(FILTER headers EXCLUDE REGEX "^${dir}/${sub}/")
    endforeach()
  endif()

  _golf_layer_resolve(deps ${L_NAME} ${L_DEPENDS})
  set(allowed ${L_FOLDER})
  foreach(dep IN LISTS deps)
    get_property(below GLOBAL PROPERTY GOLF_LAYER_FOLDERS_${dep})
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)

  if(TARGET ${L_NAME})
    # The folder's CMakeLists.txt made the library itself: it gets its layers and its checks.
    target_link_libraries(${L_NAME} PUBLIC ${deps} ${L_LIBS})
    _golf_target_files(files ${L_NAME} ${L_FOLDER})
    _golf_layer_remember(${L_NAME} "${allowed}")
    _golf_layer_checks(${L_NAME} "${allowed}" "${files}")
    return()
  endif()
  if(NOT sources)
    # Not there yet: whoever builds on it stands on what it would have stood on.
    set_property(GLOBAL PROPERTY GOLF_LAYER_STANDS_ON_${L_NAME} "${deps}")
    return()
  endif()

  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${deps} ${L_LIBS})
  _golf_layer_remember(${L_NAME} "${allowed}")
  _golf_layer_checks(${L_NAME} "${allowed}" "${sources};${headers}")
endfunction()
