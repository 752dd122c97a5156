# The printer application (E2E_PAPP), started on its own loopback port per case.
list(APPEND ZAVCP_E2E_CASES papp_raster_like_filter papp_attributes papp_documents papp_cancel
     papp_driverless_cups papp_ipp_everywhere papp_status
     papp_pictures_fill papp_subcommands papp_orientation)
