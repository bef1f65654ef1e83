# Game code is compiled once per build variant: "xp" (the expansion build) and
# "base" (the base build). The variant's constants live in programs/variant.h and
# are chosen by GH_VARIANT_XP.
set(GH_VARIANTS xp base)
set_property(GLOBAL PROPERTY GH_GAME_LIBS "")

# gh_variant_bound(<file> <out>): sets <out> TRUE when the file names GH_VARIANT_XP or
# includes, through the project's own headers, a file that does. Such a file compiles
# differently for each variant; any other compiles alike. Results are kept for the run,
# and cmake runs again when a scanned file changes.
function(gh_variant_bound file out)
  get_property(known GLOBAL PROPERTY "GH_VARIANT_BOUND:${file}" SET)
  if(known)
    get_property(bound GLOBAL PROPERTY "GH_VARIANT_BOUND:${file}")
    set(${out} ${bound} PARENT_SCOPE)
    return()
  endif()
  # A file met again while it is being scanned (an include cycle) counts as bound.
  set_property(GLOBAL PROPERTY "GH_VARIANT_BOUND:${file}" TRUE)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "GH_VARIANT_XP|^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(dir ${file} DIRECTORY)
  set(bound FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "GH_VARIANT_XP")
      set(bound TRUE)
    elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      foreach(base ${dir} ${PROJECT_SOURCE_DIR})
        if(EXISTS ${base}/${name})
          get_filename_component(header ${base}/${name} ABSOLUTE)
          gh_variant_bound(${header} bound)
          break()
        endif()
      endforeach()
    endif()
    if(bound)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "GH_VARIANT_BOUND:${file}" ${bound})
  set(${out} ${bound} PARENT_SCOPE)
endfunction()

# gh_variant_libraries(<name> <sources> <libs>): <name>_xp and <name>_base. The sources
# that compile alike for both variants are compiled once, into the object library
# <name>_shared, without GH_VARIANT_XP (programs/variant.h stops such a compile), and
# both variants take their objects; the others are compiled once per variant.
function(gh_variant_libraries name sources libs)
  set(shared)
  set(bound)
  foreach(src IN LISTS sources)
    get_filename_component(src ${src} ABSOLUTE)
    gh_variant_bound(${src} is_bound)
    if(is_bound)
      list(APPEND bound ${src})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  set(objects)
  if(shared)
    add_library(${name}_shared OBJECT ${shared})
    target_include_directories(${name}_shared PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_shared PUBLIC host_api ZLIB::ZLIB Threads::Threads ${libs})
    set(objects $<TARGET_OBJECTS:${name}_shared>)
  endif()
  foreach(v IN LISTS GH_VARIANTS)
    add_library(${name}_${v} STATIC ${bound} ${objects})
    if(v STREQUAL "xp")
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=1)
    else()
      target_compile_definitions(${name}_${v} PUBLIC GH_VARIANT_XP=0)
    endif()
    target_include_directories(${name}_${v} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_${v} PUBLIC host_api ZLIB::ZLIB Threads::Threads ${libs})
  endforeach()
endfunction()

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
  gh_variant_libraries(${name} "${A_SOURCES}" "${A_LIBS}")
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
  gh_variant_libraries(${name} "${A_SOURCES}" "${A_LIBS}")
endfunction()
