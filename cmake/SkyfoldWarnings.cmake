# One warning set for every target built from the project's own sources. Link it privately:
#     target_link_libraries(my_target PRIVATE skyfold_warnings)
# New files in an existing target pick it up with no further step.
add_library(skyfold_warnings INTERFACE)
target_compile_options(skyfold_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow
    # What the framework's recommended set checked before this one replaced it.
    -Wpedantic -Woverloaded-virtual -Wnon-virtual-dtor -Wzero-as-null-pointer-constant
    -Wswitch-enum -Wredundant-decls -Wunreachable-code -Wcast-align
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
    $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local -Wimplicit-fallthrough>
    # An editor keeps its typed processor under the framework base's own name, as the framework's
    # examples do; GCC's -Wshadow leaves that alone, Clang's field check would not.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-shadow-field>)

# The framework is someone else's code: its own warnings (-Wdangling-pointer in its listener
# list, for one) stay out of the project's log. Its module targets are plain interface
# libraries, so their include folders are marked as system folders by hand.
function(skyfold_mark_framework_as_system)
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        if(target MATCHES "^juce_")
            get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
            if(dirs)
                set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                             ${dirs})
            endif()
        endif()
    endforeach()
endfunction()

# Each module's own source files are compiled into the targets of the folder that links them, as
# main files, which no system folder covers: silence them there.
function(skyfold_quiet_framework_sources target)
    file(GLOB sources ${JUCE_MODULES_DIR}/*/*.cpp ${JUCE_MODULES_DIR}/*/*.c ${JUCE_MODULES_DIR}/*/*.mm)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
