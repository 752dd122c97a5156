# The Debian packages that `make deb` built, unpacked into a scratch root: their metadata,
# then the demo card through the private scheduler with the unpacked filter, PPDs and
# configuration, and the unpacked application.
set(ZAVCP_DEB_DIR ${CMAKE_SOURCE_DIR}/build/deb CACHE PATH "The packages the deb cases check")
set(deb_root ${CMAKE_CURRENT_BINARY_DIR}/deb-root)
add_test(NAME e2e_deb_unpack
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/deb/check-packages.sh ${ZAVCP_DEB_DIR} ${deb_root})
set_tests_properties(e2e_deb_unpack PROPERTIES FIXTURES_SETUP zavcp_deb TIMEOUT 120)
foreach(case deb_print deb_app)
    add_test(NAME e2e_${case}
             COMMAND ${CMAKE_COMMAND} -E env E2E_PDF=${deb_root}/usr/share/zavcp/card.pdf
                     E2E_INSPECT=${deb_root}/usr/bin/zavcp-inspect
                     E2E_PREFILTER=${deb_root}/usr/lib/cups/filter/zavcp-pdforient
                     E2E_CONFIG_ROOT=${deb_root}/etc/zavcp/
                     bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e.sh ${deb_root}
                     ${deb_root}/usr/lib/cups/filter/rastertozavcp
                     $<TARGET_FILE:zavcp-test-backend> ${case})
    set_tests_properties(e2e_${case} PROPERTIES FIXTURES_REQUIRED zavcp_deb
                         RESOURCE_LOCK zavcp_cupsd TIMEOUT 300)
endforeach()
