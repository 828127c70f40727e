# Sanitized code runs several times slower than a release build; every test's time limit
# grows with it. (ctest's --timeout does not override a test's own TIMEOUT.)
if(SOLVANE_SANITIZE)
    set(SOLVANE_TIMEOUT_SCALE 5)
else()
    set(SOLVANE_TIMEOUT_SCALE 1)
endif()

# solvane_scaled_timeout(<var> <seconds>): a time limit for one test in this build.
function(solvane_scaled_timeout var seconds)
    math(EXPR _scaled "${seconds} * ${SOLVANE_TIMEOUT_SCALE}")
    set(${var} ${_scaled} PARENT_SCOPE)
endfunction()

# solvane_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [WRAP command...])
# Every test is a Qt Test executable run through ctest; WRAP runs it inside another command
# (`WRAP dbus-run-session --` gives it a session bus of its own).
function(solvane_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAP" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test solvane_test_support ${T_LIBS})
    # A display of its own when scripts/test asks for it (scripts/own-display says why).
    add_test(NAME ${name} COMMAND ${T_WRAP} "${PROJECT_SOURCE_DIR}/scripts/own-display" $<TARGET_FILE:${name}>)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    solvane_scaled_timeout(T_TIMEOUT ${T_TIMEOUT})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# Adds every direct sub-folder of `dir` that has a CMakeLists.txt, so areas can
# bring their own tests without touching a shared list.
function(solvane_add_subdirs dir)
    file(GLOB _children LIST_DIRECTORIES true "${dir}/*")
    list(SORT _children)
    foreach(_child IN LISTS _children)
        if(IS_DIRECTORY "${_child}" AND EXISTS "${_child}/CMakeLists.txt")
            add_subdirectory("${_child}")
        endif()
    endforeach()
endfunction()
