# The program's own code above the core: the document's layers and the subsystems they
# span (document, io, tools, output, dialogs, shell, resource tables), one library on the
# custom controls of controls/. Their includes run down the floors of .ci/check-layers.
file(GLOB QOLM_APP_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/document/*.cpp
     ${PROJECT_SOURCE_DIR}/io/*.cpp
     ${PROJECT_SOURCE_DIR}/tools/*.cpp
     ${PROJECT_SOURCE_DIR}/output/*.cpp
     ${PROJECT_SOURCE_DIR}/dialogs/*.cpp
     ${PROJECT_SOURCE_DIR}/shell/*.cpp
     ${PROJECT_SOURCE_DIR}/resources/*.cpp)
add_library(qolm_app STATIC ${QOLM_APP_SOURCES})
target_include_directories(qolm_app PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qolm_app PUBLIC qolm_model qolm_geometry qolm_controls qolm_common qolm_platform)

# The program's own cursor and icon images, compiled in as Qt resources (":/qolm/...").
find_package(Qt6 REQUIRED COMPONENTS Core)
file(GLOB QOLM_IMAGES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/resources/cursors/*.png ${PROJECT_SOURCE_DIR}/resources/icons/*.png)
qt_add_resources(qolm_app qolm_images PREFIX "/qolm" BASE ${PROJECT_SOURCE_DIR}/resources
                 FILES ${QOLM_IMAGES})

# The main program; its data files are laid out beside it in bin/ (resources/CMakeLists.txt).
add_executable(qolm ${PROJECT_SOURCE_DIR}/shell/main/qolm.cpp)
target_link_libraries(qolm PRIVATE qolm_app)

# The scanning tool Brel: its own classes on the shared ones of shell/common and controls/.
file(GLOB BREL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scantool/*.cpp)
add_library(qolm_scantool STATIC ${BREL_SOURCES})
target_include_directories(qolm_scantool PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qolm_scantool PUBLIC qolm_common qolm_controls qolm_model qolm_geometry qolm_platform)
file(GLOB BREL_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scantool/icons/*.png)
qt_add_resources(qolm_scantool brel_images PREFIX "/brel" BASE ${PROJECT_SOURCE_DIR}/scantool
                 FILES ${BREL_IMAGES})
add_executable(brel ${PROJECT_SOURCE_DIR}/scantool/main/brel.cpp)
target_link_libraries(brel PRIVATE qolm_scantool)
