# SPDX-License-Identifier: MIT
# The update key of a build: its form, and which kind of key it is.
#
#   vecinara_update_key_kind(<key> <source dir> <out variable>)
#       stops the configuration with a message when <key> is not a usable Ed25519 public key
#       (Base64 of its raw 32 bytes); else sets <out variable> to "none" (empty: a program that
#       installs no update), "test" (the repository's test key, whose private half is public:
#       for the tests and the demo only) or "publisher".
#
# Run as a script it prints the kind of VECINARA_UPDATE_PUBLIC_KEY:
#   cmake -DVECINARA_UPDATE_PUBLIC_KEY=<key> -DSOURCE_DIR=<source dir> -P VecinaraUpdateKey.cmake

# The encodings of the points of small order (the neutral point and the points of order 2, 4
# and 8, canonical or not, with either sign bit): a signature made with no private key at all
# holds for one of them, for any message, one time in eight.
set(VECINARA_SMALL_ORDER_KEYS
    AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA= AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA=
    AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA= AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA=
    JuiVj8KyJ7BFw/SJ8u+Y8NXfrAXTxjM5sTgCiG1T/AU= JuiVj8KyJ7BFw/SJ8u+Y8NXfrAXTxjM5sTgCiG1T/IU=
    xxdqcD1N2E+6PAt2DRBnDyogU/osOczGTsf9d5KsA3o= xxdqcD1N2E+6PAt2DRBnDyogU/osOczGTsf9d5KsA/o=
    7P///////////////////////////////////////38= 7P////////////////////////////////////////8=
    7f///////////////////////////////////////38= 7f////////////////////////////////////////8=
    7v///////////////////////////////////////38= 7v////////////////////////////////////////8=)

# The repository's test public key, as its file holds it (comment lines start with "#").
function(vecinara_test_update_key source_dir out)
    file(STRINGS "${source_dir}/tests/update/keys/test-update-public.b64" lines REGEX "^[^#]")
    list(GET lines 0 key)
    string(STRIP "${key}" key)
    set(${out} "${key}" PARENT_SCOPE)
endfunction()

function(vecinara_update_key_kind key source_dir out)
    if(key STREQUAL "")
        set(${out} none PARENT_SCOPE)
        return()
    endif()
    # 32 bytes are 43 characters of Base64 and one "=", whose last character carries no stray
    # bits: one key, one spelling.
    string(LENGTH "${key}" length)
    if(NOT length EQUAL 44 OR NOT key MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
        message(FATAL_ERROR "VECINARA_UPDATE_PUBLIC_KEY must be the Base64 of a raw 32-byte "
                            "Ed25519 public key (44 characters), as scripts/sign-release "
                            "prints it")
    endif()
    list(FIND VECINARA_SMALL_ORDER_KEYS "${key}" small_order)
    if(NOT small_order EQUAL -1)
        message(FATAL_ERROR "VECINARA_UPDATE_PUBLIC_KEY is a point of small order, not a "
                            "public key: signatures made without any private key would hold for "
                            "it. Use the key that scripts/sign-release --new-key printed.")
    endif()
    vecinara_test_update_key("${source_dir}" test_key)
    if(key STREQUAL test_key)
        set(${out} test PARENT_SCOPE)
    else()
        set(${out} publisher PARENT_SCOPE)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    vecinara_update_key_kind("${VECINARA_UPDATE_PUBLIC_KEY}" "${SOURCE_DIR}" kind)
    message(STATUS "update key: ${kind}")
endif()
