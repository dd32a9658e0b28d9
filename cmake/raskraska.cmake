# One static library per subsystem folder; every .cpp of the folder belongs to it, so adding a
# file needs no edit here.
function(raskraska_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One Qt Test program per subsystem: every test_*.cpp of the folder is compiled in, and each
# test class registers itself with RASKRASKA_TEST. CTest runs each class as its own entry
# ("test_canvas.TestFloodFill"), so a failure names its class. The offscreen screen is a 1920 x
# 1080 one, as on the machines the window is designed for. The classes listed after
# OWN_SOUND_SERVER run under a private sound server of their own (scripts/with-pulse.sh).
function(raskraska_test_program name)
    cmake_parse_arguments(ARG "" "" "LIBS;OWN_SOUND_SERVER" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE RASKRASKA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               RASKRASKA_BIN_DIR="${RASKRASKA_BIN_DIR}")
    foreach(source ${sources})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(STRINGS ${source} registrations REGEX "^RASKRASKA_TEST\\(")
        foreach(line ${registrations})
            string(REGEX REPLACE "^RASKRASKA_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${line}")
            if(class IN_LIST ARG_OWN_SOUND_SERVER)
                add_test(NAME ${name}.${class}
                         COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-pulse.sh $<TARGET_FILE:${name}>
                                 ${class})
            else()
                add_test(NAME ${name}.${class} COMMAND ${name} ${class})
            endif()
            set_tests_properties(${name}.${class} PROPERTIES TIMEOUT 600 ENVIRONMENT
                "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen.json")
        endforeach()
    endforeach()
endfunction()

# Every subfolder with a CMakeLists.txt (the tools, the benchmarks) is picked up as it lands.
function(raskraska_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(child ${children})
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# A generator's own checks: a Python unittest module beside it, run from its folder by Debian's
# python3 (which carries the numpy and OpenCV modules the generators use).
function(raskraska_python_test name module)
    find_program(RASKRASKA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    if(RASKRASKA_SYSTEM_PYTHON)
        add_test(NAME ${name} COMMAND ${RASKRASKA_SYSTEM_PYTHON} -m unittest ${module}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
    endif()
endfunction()
