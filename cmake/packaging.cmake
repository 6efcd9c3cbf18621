# `make package`: a Debian package of the installation, made by `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME bendario)
set(CPACK_PACKAGE_VENDOR "The Bendario developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bend type library editor of the KORDEX rebar-detailing suite")
set(CPACK_PACKAGE_DESCRIPTION "Bendario defines the custom rebar bend types of the KORDEX suite's library \
file: it lists, edits, creates, deletes and merges bend types and prints their formula descriptions. \
bendario-cli inspects library files from scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "The Bendario developers")
# A package's files live under /usr; the programs find their modules beside them, whatever the prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the fonts the screens and prints are set in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig")
set(CPACK_GENERATOR DEB)
include(CPack)
