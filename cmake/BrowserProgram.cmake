# The program as a page's script (tessaro.js, tessaro.wasm and tessaro.data, the files it reads):
# the generated assets and the catalogue at /assets, the fonts where the desktop finds them.
# TESSARO_WEB_ASSETS is a desktop build's assets folder (the tool that makes them runs on the
# build machine); scripts/web-build.sh makes it.
set(TESSARO_WEB_ASSETS "" CACHE PATH "Generated assets (with catalogue.json) to pack into the page")
set(TESSARO_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of the DejaVu fonts")
if(NOT EXISTS "${TESSARO_WEB_ASSETS}/catalogue.json")
  message(FATAL_ERROR "TESSARO_WEB_ASSETS (${TESSARO_WEB_ASSETS}) holds no catalogue.json")
endif()
target_compile_definitions(tessaro PRIVATE TESSARO_BUILD_ASSETS_DIR="/assets")
set_target_properties(tessaro PROPERTIES SUFFIX ".js")
# Options with '$' or quotes that CMake would mangle go through a response file.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/browser-link.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','UTF8ToString']\n"
  "-sEXPORTED_FUNCTIONS=['_main','_tessaro_page_hidden','_tessaro_file_picked','_tessaro_frames_run','_tessaro_frames_presented']\n")
target_link_options(tessaro PRIVATE
  "@${CMAKE_CURRENT_BINARY_DIR}/browser-link.rsp"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -lidbfs.js -fexceptions
  "--pre-js=${PROJECT_SOURCE_DIR}/web/pre.js"
  "--preload-file=${TESSARO_WEB_ASSETS}@/assets"
  "--preload-file=${TESSARO_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "--preload-file=${TESSARO_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set_property(TARGET tessaro APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/pre.js")
