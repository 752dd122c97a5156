# Documents of the job cases, made next to card2.pdf in jobs/: pages1..3.pdf (the first n
# coloured pages) and the orientation card, portrait (one and two pages), landscape and
# both, one page of each.
set(jobs_docs ${CMAKE_CURRENT_BINARY_DIR}/jobs)
set(jobs_outputs)
foreach(n 1 2 3)
    list(APPEND jobs_outputs ${jobs_docs}/pages${n}.pdf)
    add_custom_command(
        OUTPUT ${jobs_docs}/pages${n}.pdf
        COMMAND ${CMAKE_COMMAND} -E make_directory ${jobs_docs}
        COMMAND ${GS_EXECUTABLE} -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dLastPage=${n}
                -sOutputFile=${jobs_docs}/pages${n}.pdf ${CMAKE_CURRENT_SOURCE_DIR}/pages.ps
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages.ps)
endforeach()
foreach(shape portrait landscape)
    set(define)
    if(shape STREQUAL landscape)
        set(define -dLANDSCAPE)
    endif()
    list(APPEND jobs_outputs ${jobs_docs}/orientation-${shape}.pdf)
    add_custom_command(
        OUTPUT ${jobs_docs}/orientation-${shape}.pdf
        COMMAND ${CMAKE_COMMAND} -E make_directory ${jobs_docs}
        COMMAND ${GS_EXECUTABLE} -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite ${define}
                -sOutputFile=${jobs_docs}/orientation-${shape}.pdf
                ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps)
endforeach()
# A portrait page and then a landscape one.
list(APPEND jobs_outputs ${jobs_docs}/orientation-mixed.pdf)
add_custom_command(
    OUTPUT ${jobs_docs}/orientation-mixed.pdf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${jobs_docs}
    COMMAND ${GS_EXECUTABLE} -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite
            -sOutputFile=${jobs_docs}/orientation-mixed.pdf
            ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps -c "/LANDSCAPE true def"
            -f ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps)
# Two pages of the portrait card, for the back side of a two-sided job.
list(APPEND jobs_outputs ${jobs_docs}/orientation-portrait2.pdf)
add_custom_command(
    OUTPUT ${jobs_docs}/orientation-portrait2.pdf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${jobs_docs}
    COMMAND ${GS_EXECUTABLE} -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite
            -sOutputFile=${jobs_docs}/orientation-portrait2.pdf
            ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps)
add_custom_target(zavcp_e2e_jobs_docs ALL DEPENDS ${jobs_outputs})

list(APPEND ZAVCP_E2E_CASES jobs_copies jobs_orientation jobs_default_350)
