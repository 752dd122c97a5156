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
# orientation_doc(NAME GS_ARGUMENTS...): jobs/orientation-NAME.pdf, Ghostscript running
# orientation.ps as the arguments say.
set(orientation_ps ${CMAKE_CURRENT_SOURCE_DIR}/orientation.ps)
function(orientation_doc name)
    set(out ${jobs_docs}/orientation-${name}.pdf)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${jobs_docs}
        COMMAND ${GS_EXECUTABLE} -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite
                -sOutputFile=${out} ${ARGN}
        DEPENDS ${orientation_ps}
        VERBATIM)
    set(jobs_outputs ${jobs_outputs} ${out} PARENT_SCOPE)
endfunction()
orientation_doc(portrait ${orientation_ps})
orientation_doc(landscape -dLANDSCAPE ${orientation_ps})
# A portrait page and then a landscape one.
orientation_doc(mixed ${orientation_ps} -c "/LANDSCAPE true def" -f ${orientation_ps})
# Two pages of the portrait card, for the back side of a two-sided job.
orientation_doc(portrait2 ${orientation_ps} ${orientation_ps})
add_custom_target(zavcp_e2e_jobs_docs ALL DEPENDS ${jobs_outputs})

list(APPEND ZAVCP_E2E_CASES jobs_copies jobs_orientation jobs_default_350)
