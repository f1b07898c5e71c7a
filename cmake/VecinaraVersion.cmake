# The program's version, in one place: "<version>+<build>". The Windows version block, the
# package-information service and the update check all read it from here.
set(VECINARA_VERSION_FULL "1.0.2+13")
string(REPLACE "+" ";" _vecinara_version_parts "${VECINARA_VERSION_FULL}")
list(GET _vecinara_version_parts 0 VECINARA_VERSION)
list(GET _vecinara_version_parts 1 VECINARA_BUILD_NUMBER)
# Four-part numeric form for the Windows version block (1.0.2.13).
string(REPLACE "." "," VECINARA_VERSION_COMMAS "${VECINARA_VERSION}")
set(VECINARA_VERSION_NUMERIC "${VECINARA_VERSION_COMMAS},${VECINARA_BUILD_NUMBER}")
