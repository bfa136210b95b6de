# The trained Release build (BRINDLEFOX_PGO, what make builds): the two benchmarks are built
# once more with counters in them (in pgo-train/ under this build), run briefly, and every
# target here is then compiled with the counts they left, so that the compiler inlines and
# lays out code for the paths the search and perft really take. Nothing the engine computes
# depends on it; the search signature test guards that.
#
# clang merges the raw counts with llvm-profdata; g++ reads its own .gcda files. With
# neither, or without llvm-profdata, the build stays plain and says so.
#
# The training is made again whenever the instrumented benchmarks change, and every target
# is compiled again after it; a build with nothing changed trains nothing.

set(BRINDLEFOX_PGO_TRAINING "search_bench 1;perft_bench 1" CACHE STRING
    "The training runs of the profile-guided build: benchmark and arguments, each")
set(brindlefox_training_runs ${BRINDLEFOX_PGO_TRAINING})

# The instrumented tree: counters into BRINDLEFOX_PROFILE_GENERATE, nothing else differs.
if(BRINDLEFOX_PROFILE_GENERATE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The .gcda files are named from the object's path below the build folder, so the
        # optimised tree finds them under its own, identical, paths.
        add_compile_options(-fprofile-generate=${BRINDLEFOX_PROFILE_GENERATE}
                            -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    else()
        add_compile_options(-fprofile-generate=${BRINDLEFOX_PROFILE_GENERATE})
    endif()
    add_link_options(-fprofile-generate=${BRINDLEFOX_PROFILE_GENERATE})
    return()
endif()

if(NOT BRINDLEFOX_PGO OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR BRINDLEFOX_SANITIZE)
    return()
endif()

set(brindlefox_profile_kind "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The raw format changes between LLVM versions: take the tool of the compiler's own.
    string(REGEX MATCH "^[0-9]+" clangMajor "${CMAKE_CXX_COMPILER_VERSION}")
    get_filename_component(compilerDir "${CMAKE_CXX_COMPILER}" REALPATH)
    get_filename_component(compilerDir "${compilerDir}" DIRECTORY)
    find_program(BRINDLEFOX_PROFDATA NAMES llvm-profdata-${clangMajor} llvm-profdata
                 HINTS ${compilerDir} NO_CACHE)
    if(BRINDLEFOX_PROFDATA)
        set(brindlefox_profile_kind clang)
    else()
        message(STATUS "Profile-guided build: no llvm-profdata for clang ${clangMajor} "
                       "(Debian's llvm); building without a profile")
    endif()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(brindlefox_profile_kind gcc)
else()
    message(STATUS "Profile-guided build: not known for ${CMAKE_CXX_COMPILER_ID}; "
                   "building without a profile")
endif()
if(NOT brindlefox_profile_kind)
    return()
endif()

set(pgoDir   ${CMAKE_BINARY_DIR}/pgo)
set(trainDir ${CMAKE_BINARY_DIR}/pgo-train)
set(rawDir   ${pgoDir}/raw)
set(profile  ${pgoDir}/brindlefox.profdata)
set(trained  ${pgoDir}/trained.stamp)
message(STATUS "Profile-guided build with ${brindlefox_profile_kind}, trained on: "
               "${brindlefox_training_runs}")

set(trainedBinaries ${trainDir}/bench/search_bench ${trainDir}/bench/perft_bench)
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(trainBuild "$(MAKE)" search_bench perft_bench)  # shares make's job slots
else()
    set(trainBuild ${CMAKE_COMMAND} --build ${trainDir} --target search_bench perft_bench)
endif()
include(ExternalProject)
ExternalProject_Add(pgo_instrumented
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${trainDir}
    PREFIX ${pgoDir}/external
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
               -DBRINDLEFOX_FORTIFY=${BRINDLEFOX_FORTIFY}
               -DBRINDLEFOX_PROFILE_GENERATE=${rawDir}
               -DBRINDLEFOX_TESTS=OFF -DBRINDLEFOX_BENCH=ON
    BUILD_COMMAND ${trainBuild}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${trainedBinaries}
    INSTALL_COMMAND "")

set(trainScript ${CMAKE_CURRENT_LIST_DIR}/train_profile.cmake)
add_custom_command(
    OUTPUT ${trained}
    COMMAND ${CMAKE_COMMAND} -DKIND=${brindlefox_profile_kind} -DTRAIN_DIR=${trainDir}
            -DRAW_DIR=${rawDir} -DPROFDATA=${BRINDLEFOX_PROFDATA} -DPROFILE=${profile}
            "-DRUNS=${brindlefox_training_runs}" -P ${trainScript}
    COMMAND ${CMAKE_COMMAND} -E touch ${trained}
    DEPENDS ${trainedBinaries} ${trainScript} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Training the profile: ${brindlefox_training_runs}"
    VERBATIM)
add_custom_target(pgo_profile DEPENDS ${trained})
add_dependencies(pgo_profile pgo_instrumented)

if(brindlefox_profile_kind STREQUAL "clang")
    add_compile_options(-fprofile-use=${profile})
else()
    # Code the training never ran (the protocols, the tests) is optimised as in the plain
    # build rather than for size. The tests and the engine's main are not in the training
    # build, so their files have no counts: g++'s note on each says only that.
    add_compile_options(-fprofile-use=${rawDir} -fprofile-partial-training
                        -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
    add_link_options(-fprofile-use=${rawDir} -fprofile-partial-training)
endif()

# Every target waits for the profile, and its objects are compiled again after each training.
# Called once every target exists.
function(brindlefox_profile_every_target dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        add_dependencies(${target} pgo_profile)
        # The profile holds the trained benchmarks' main functions, which clang tells from an
        # untrained one (the engine's own, the threads benchmark's) by a hash, and reports the
        # difference.
        set(untrainedMain "")
        if(target STREQUAL "brindlefox")
            set(untrainedMain ${PROJECT_SOURCE_DIR}/console/main.cpp)
        elseif(target STREQUAL "threads_bench")
            set(untrainedMain ${PROJECT_SOURCE_DIR}/bench/threads_bench.cpp)
        endif()
        if(untrainedMain AND brindlefox_profile_kind STREQUAL "clang")
            set_property(SOURCE ${untrainedMain} DIRECTORY ${dir}
                         APPEND PROPERTY COMPILE_OPTIONS -Wno-backend-plugin)
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(sourceDir ${target} SOURCE_DIR)
        list(TRANSFORM sources PREPEND ${sourceDir}/ REGEX "^[^/]")
        set_property(SOURCE ${sources} DIRECTORY ${dir} APPEND PROPERTY OBJECT_DEPENDS ${trained})
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        brindlefox_profile_every_target(${subdir})
    endforeach()
endfunction()
