# The WebAssembly builds, from the objects of vokcore:
#  - vok.js + vok.wasm: the page's engine, a factory createVok() that a Web
#    Worker loads with importScripts; each run is a fresh instance, its
#    question a file of the in-memory file system, its output the bytes the
#    command line would write (web/worker.js); and one instance kept for
#    Hint, which calls the engine's vokHintJson with the position as values;
#  - web/vok-node.js runs the same module as a command line under node
#    (node build-wasm/web/vok-node.js FILE /Oj), to check that the
#    WebAssembly engine writes what the native one does.
# The page (web/*.html, *.css, *.js, its service worker, manifest and icon)
# is copied beside them into web/, with the subsets of the bundled web font
# that its texts use (web/fonts.mjs, from web/node_modules after npm ci in
# web/; without them the page keeps the system's fonts).
set(VOK_WASM_COMMON
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=8MB
  -sINITIAL_MEMORY=32MB
  -sEXIT_RUNTIME=1)

# The page's Hint calls the engine as a library: vokHintJson (web/hint_entry.cpp).
target_sources(vok PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/hint_entry.cpp)
target_link_options(vok PRIVATE ${VOK_WASM_COMMON}
  -sMODULARIZE=1 -sEXPORT_NAME=createVok -sINVOKE_RUN=0
  -sENVIRONMENT=web,worker,node
  "-sEXPORTED_FUNCTIONS=[_main,_vokHintJson]"
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,ccall]"
  --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)
set_property(TARGET vok APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)

set(VOK_WEB_FILES index.html style.css app.js worker.js runner.js vok-node.js texts.js grid.js
  play.js faults.js print.js sw.js manifest.webmanifest icon.svg)
set(VOK_WEB_OUT)
foreach(f ${VOK_WEB_FILES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/web/${f})
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${f} ${CMAKE_CURRENT_BINARY_DIR}/web/${f}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${f})
    list(APPEND VOK_WEB_OUT ${CMAKE_CURRENT_BINARY_DIR}/web/${f})
  endif()
endforeach()
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web/vok.js ${CMAKE_CURRENT_BINARY_DIR}/web/vok.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/web
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:vok>/vok.js $<TARGET_FILE_DIR:vok>/vok.wasm ${CMAKE_CURRENT_BINARY_DIR}/web/
  DEPENDS vok)
find_program(VOK_NODE node nodejs)
set(VOK_FONT_PACKAGE ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/@fontsource/noto-sans-jp)
set(VOK_FONT_TEXTS ${CMAKE_CURRENT_SOURCE_DIR}/web/texts.js ${CMAKE_CURRENT_SOURCE_DIR}/support/msgjp.cpp)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web/fonts.css
  COMMAND ${VOK_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/fonts.mjs ${VOK_FONT_PACKAGE} ${CMAKE_CURRENT_BINARY_DIR}/web ${VOK_FONT_TEXTS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/fonts.mjs ${VOK_FONT_TEXTS}
          ${CMAKE_CURRENT_SOURCE_DIR}/web/package-lock.json)
add_custom_target(page ALL DEPENDS ${VOK_WEB_OUT} ${CMAKE_CURRENT_BINARY_DIR}/web/vok.js ${CMAKE_CURRENT_BINARY_DIR}/web/fonts.css)
