# CPack runs this in its staging folder before it builds the .deb, to do what Debian's own
# package tools do there: strip the program as dh_strip does (debugging symbols, the .comment
# and .note sections), and compress the manual page and the changelog with gzip -9n (no name
# or time stamp in the header, so the bytes do not depend on when the package was built).
find_program(GZIP gzip REQUIRED)
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${usr}/games/brindlefox")
    message(FATAL_ERROR "debian-tidy: no ${usr}/games/brindlefox")
endif()

execute_process(COMMAND "${CPACK_BRINDLEFOX_STRIP}" --remove-section=.comment --remove-section=.note
                        "${usr}/games/brindlefox"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "debian-tidy: ${CPACK_BRINDLEFOX_STRIP} failed")
endif()

foreach(f "${usr}/share/man/man6/brindlefox.6" "${usr}/share/doc/brindlefox/changelog")
    execute_process(COMMAND "${GZIP}" -9nf "${f}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "debian-tidy: gzip failed on ${f}")
    endif()
endforeach()
