# The PPDs and the printer application in the users' languages.
list(APPEND ZAVCP_E2E_CASES ppd_languages papp_languages)
