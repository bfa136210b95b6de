# Runs the instrumented benchmarks (RUNS: "name args" each, in TRAIN_DIR/bench) from empty
# counters in RAW_DIR and makes the profile of them: with KIND clang, PROFILE merged by
# PROFDATA; with gcc, the .gcda files in RAW_DIR are the profile. (The counts of the clock
# tests vary with the clock, so two trainings of the same code rarely give the same profile.)

file(REMOVE_RECURSE ${RAW_DIR})  # g++ would add the new counts to the old ones
file(MAKE_DIRECTORY ${RAW_DIR})
foreach(run IN LISTS RUNS)
    separate_arguments(command UNIX_COMMAND "${run}")
    list(POP_FRONT command bench)
    execute_process(COMMAND ${TRAIN_DIR}/bench/${bench} ${command}
                    WORKING_DIRECTORY ${RAW_DIR} OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "training run '${run}' failed: ${failed}")
    endif()
endforeach()

if(KIND STREQUAL "clang")
    file(GLOB raw ${RAW_DIR}/*.profraw)
    if(NOT raw)
        message(FATAL_ERROR "the training runs left no raw profile in ${RAW_DIR}")
    endif()
    execute_process(COMMAND ${PROFDATA} merge -o ${PROFILE} ${raw} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "llvm-profdata merge failed: ${failed}")
    endif()
else()
    file(GLOB_RECURSE gcda ${RAW_DIR}/*.gcda)
    if(NOT gcda)
        message(FATAL_ERROR "the training runs left no .gcda file in ${RAW_DIR}")
    endif()
endif()
