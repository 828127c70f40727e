# The operator's address is one build setting. Plain http is only accepted for
# loopback hosts; everything else must be https.
set(SOLVANE_OPERATOR_URL "http://127.0.0.1:8787" CACHE STRING
    "Scheme, host and port of the Solvane service (the API lives under /api/v2)")

string(REGEX MATCH "^(https?)://([^/:]+|\\[[0-9a-fA-F:]+\\])(:[0-9]+)?/?$" _sv_url_ok "${SOLVANE_OPERATOR_URL}")
if(NOT _sv_url_ok)
    message(FATAL_ERROR "SOLVANE_OPERATOR_URL must look like https://host[:port], got '${SOLVANE_OPERATOR_URL}'")
endif()
set(_sv_scheme "${CMAKE_MATCH_1}")
set(_sv_host "${CMAKE_MATCH_2}")
if(_sv_scheme STREQUAL "http")
    if(NOT (_sv_host STREQUAL "localhost" OR _sv_host MATCHES "^127\\." OR _sv_host STREQUAL "[::1]"))
        message(FATAL_ERROR "SOLVANE_OPERATOR_URL uses plain http for '${_sv_host}'. "
                            "Only loopback hosts may use http; use https for any other host.")
    endif()
endif()
string(REGEX REPLACE "/$" "" SOLVANE_OPERATOR_URL_CLEAN "${SOLVANE_OPERATOR_URL}")
