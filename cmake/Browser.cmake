# The libraries of the browser build (emscripten): SDL2, SDL2_ttf, SDL2_mixer, FreeType, SQLite,
# zlib, libpng and libjpeg-turbo
# as scripts/web-setup.sh builds them into TESSARO_WEB_DEPS, and the header-only libraries through
# its folder of links. The targets get the names the desktop build's packages give them.
set(TESSARO_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web/deps" CACHE PATH "Libraries built by scripts/web-setup.sh")
set(web_prefix "${TESSARO_WEB_DEPS}/prefix")
if(NOT EXISTS "${web_prefix}/lib/libSDL2.a" OR NOT EXISTS "${web_prefix}/lib/libturbojpeg.a")
  message(FATAL_ERROR "No browser libraries in ${web_prefix}: run scripts/web-setup.sh first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${web_prefix}")
list(PREPEND CMAKE_PREFIX_PATH "${web_prefix}")
# Emscripten's sysroot carries an SDL2 package that stands for its download-only port.
set(SDL2_DIR "${web_prefix}/lib/cmake/SDL2")
set(freetype_DIR "${web_prefix}/lib/cmake/freetype")
set(SDL2_ttf_DIR "${web_prefix}/lib/cmake/SDL2_ttf")
set(SDL2_mixer_DIR "${web_prefix}/lib/cmake/SDL2_mixer")
find_package(SDL2 CONFIG REQUIRED)
find_package(freetype CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
foreach(lib SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${web_prefix}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include")

# Picture decoding: libpng (over zlib) and libjpeg-turbo's TurboJPEG API.
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES
  IMPORTED_LOCATION "${web_prefix}/lib/libpng16.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include"
  INTERFACE_LINK_LIBRARIES "${web_prefix}/lib/libz.a")
add_library(PkgConfig::TURBOJPEG STATIC IMPORTED)
set_target_properties(PkgConfig::TURBOJPEG PROPERTIES
  IMPORTED_LOCATION "${web_prefix}/lib/libturbojpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include")
# The static TurboJPEG library holds the whole libjpeg API as well; linking libjpeg.a beside it
# would bring every function twice.
add_library(PkgConfig::LIBJPEG INTERFACE IMPORTED)
set_target_properties(PkgConfig::LIBJPEG PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include"
  INTERFACE_LINK_LIBRARIES PkgConfig::TURBOJPEG)

# glm, nlohmann and stb (found through glm's folder) come from the machine's Debian packages; /usr/include itself must stay off
# emcc's path, or glibc's headers would come in.
set(web_headers "${TESSARO_WEB_DEPS}/host-headers")
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
# libc++ 13 has the coroutines only as <experimental/coroutine> (platform/Coroutine.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)
