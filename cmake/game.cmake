# The game above the core: play, menus, editor, services and the tools, built as one library
# because its layers call each other through the in-game scene (a ball tells the canvas, the
# canvas asks the scene manager). core/ stays a separate library with no engine runtime.
set(GOLF_GAME_FOLDERS play menus editor services versus tools)
set(golf_game_sources "")
foreach(folder IN LISTS GOLF_GAME_FOLDERS)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND golf_game_sources ${folder_sources})
endforeach()
if(golf_game_sources)
  add_library(golf_game STATIC ${golf_game_sources})
  target_include_directories(golf_game PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(golf_game PUBLIC engine golf_core golf_core_runtime CLI11::CLI11)
  # The editor's level files carry their thumbnails in Base64.
  target_link_libraries(golf_game PRIVATE PkgConfig::SODIUM)
  # The desktop notifications compile against libnotify's header; the library itself is opened
  # at run time (services/notifications), so the game runs where it is missing.
  pkg_check_modules(LIBNOTIFY REQUIRED libnotify)
  target_include_directories(golf_game SYSTEM PRIVATE ${LIBNOTIFY_INCLUDE_DIRS})
  target_link_libraries(golf_game PRIVATE ${CMAKE_DL_LIBS})
endif()
