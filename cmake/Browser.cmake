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

# tessaro_web_package(NAME): a library installed with a CMake package of its own, found in the
# prefix by name. Its folder is given: emscripten's sysroot carries an SDL2 package that stands for
# its download-only port. A package that names its target NAME::NAME-static also gets NAME::NAME.
# (A macro: the package's variables stay in the caller's scope.)
macro(tessaro_web_package name)
  set(${name}_DIR "${web_prefix}/lib/cmake/${name}")
  find_package(${name} CONFIG REQUIRED)
  if(NOT TARGET ${name}::${name} AND TARGET ${name}::${name}-static)
    add_library(${name}::${name} INTERFACE IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${name}::${name}-static)
  endif()
endmacro()

# tessaro_web_archive(TARGET FILE [LINK...]): a library built as a bare static archive, FILE in the
# prefix's lib folder, its headers in the prefix's include folder, linked with LINK.
function(tessaro_web_archive target file)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${web_prefix}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include")
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()

foreach(package SDL2 freetype SDL2_ttf SDL2_mixer)
  tessaro_web_package(${package})
endforeach()
tessaro_web_archive(SQLite::SQLite3 libsqlite3.a)

# Picture decoding: libpng (over zlib) and libjpeg-turbo's TurboJPEG API.
tessaro_web_archive(PNG::PNG libpng16.a "${web_prefix}/lib/libz.a")
tessaro_web_archive(PkgConfig::TURBOJPEG libturbojpeg.a)
# The static TurboJPEG library holds the whole libjpeg API as well; linking libjpeg.a beside it
# would bring every function twice.
add_library(PkgConfig::LIBJPEG INTERFACE IMPORTED)
set_target_properties(PkgConfig::LIBJPEG PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include"
  INTERFACE_LINK_LIBRARIES PkgConfig::TURBOJPEG)

# glm, nlohmann and stb (found through glm's folder) come from the machine's Debian packages; /usr/include itself must stay off
# emcc's path, or glibc's headers would come in.
set(web_headers "${TESSARO_WEB_DEPS}/host-headers")
foreach(target glm::glm nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
endforeach()
# libc++ 13 has the coroutines only as <experimental/coroutine> (platform/Coroutine.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)
