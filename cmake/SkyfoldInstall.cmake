# What `cmake --install` (and ./skyfold install) puts on a machine: the renderer on PREFIX/bin
# with its manual page, bash completion and QC schema, and each plug-in bundle where hosts look
# for its format. Hosts search /usr/lib/vst3, /usr/local/lib/vst3 and ~/.vst3 (LV2 likewise),
# so the bundles go below the prefix unless these name a folder of their own (./skyfold install
# gives ~/.vst3 and ~/.lv2 for a prefix in the home folder).
include(GNUInstallDirs)
set(SKYFOLD_VST3_DIR "lib/vst3" CACHE STRING "Where the VST3 bundle is installed (relative: below the prefix)")
set(SKYFOLD_LV2_DIR "lib/lv2" CACHE STRING "Where the LV2 bundle is installed (relative: below the prefix)")

set(SKYFOLD_RENDER_BUILD_DIR ${CMAKE_BINARY_DIR}/tools/render)
install(TARGETS skyfold-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SKYFOLD_RENDER_BUILD_DIR}/skyfold-render.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SKYFOLD_RENDER_BUILD_DIR}/skyfold-render.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME skyfold-render)
install(FILES ${CMAKE_SOURCE_DIR}/tools/render/qc/qc-report.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/skyfold)

foreach(format VST3 LV2)
    if(TARGET QuillmoorSkyfold_${format})
        get_target_property(bundle QuillmoorSkyfold_${format} JUCE_PLUGIN_ARTEFACT_FILE)
        install(DIRECTORY ${bundle} DESTINATION ${SKYFOLD_${format}_DIR} USE_SOURCE_PERMISSIONS)
    endif()
endforeach()
