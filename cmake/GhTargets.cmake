# Game code is compiled once per build variant: "xp" (the expansion build) and
# "base" (the base build). The variant's constants live in programs/variant.h and
# are chosen by GH_VARIANT_XP.
set(GH_VARIANTS xp base)
set_property(GLOBAL PROPERTY GH_GAME_LIBS "")

# gh_game_library(<folder> [SOURCES ...] [LIBS ...])
# Makes <folder>_xp and <folder>_base static libraries from the folder's *.cpp files
# (plus any SOURCES given). Subsystems call each other
# freely, so they are not linked to one another here: gh_link_game puts them all in
# one link group.
function(gh_game_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND A_SOURCES ${found})
  list(REMOVE_DUPLICATES A_SOURCES)
  if(NOT A_SOURCES)
    return()  # a folder with no code yet
  endif()
  foreach(v IN LISTS GH_VARIANTS)
    add_library(${name}_${v} STATIC ${A_SOURCES})
    if(v STREQUAL "xp")
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=1)
    else()
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=0)
    endif()
    target_include_directories(${name}_${v} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_${v} PUBLIC host_api ZLIB::ZLIB Threads::Threads ${A_LIBS})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY GH_GAME_LIBS ${name})
endfunction()

# gh_link_game(<target> <variant> <backend> [extra libraries...])
# Links every game library of the variant and the host back end ("null" or "sdl").
# Extra libraries (such as datakit_xp) join the same link group.
function(gh_link_game target variant backend)
  get_property(libs GLOBAL PROPERTY GH_GAME_LIBS)
  set(group ${ARGN})
  foreach(l IN LISTS libs)
    list(APPEND group ${l}_${variant})
  endforeach()
  list(APPEND group host_${backend} host_posix)
  list(JOIN group "," joined)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
  if(variant STREQUAL "xp")
    target_compile_definitions(${target} PRIVATE GH_VARIANT_XP=1)
  else()
    target_compile_definitions(${target} PRIVATE GH_VARIANT_XP=0)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE host_api ZLIB::ZLIB Threads::Threads)
endfunction()

# gh_tool_library(<name> SOURCES ...): a per-variant library that is not game code
# (the data kit); it is linked through gh_link_game's extra libraries.
function(gh_tool_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  foreach(v IN LISTS GH_VARIANTS)
    add_library(${name}_${v} STATIC ${A_SOURCES})
    if(v STREQUAL "xp")
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=1)
    else()
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=0)
    endif()
    target_include_directories(${name}_${v} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_${v} PUBLIC host_api ${A_LIBS})
  endforeach()
endfunction()
