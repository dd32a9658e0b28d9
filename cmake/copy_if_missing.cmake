# cmake -DSOURCE=... -DTARGET=... -P copy_if_missing.cmake: copies SOURCE to TARGET unless
# something is there already (a parent's own settings are never replaced).
if(NOT EXISTS "${TARGET}" AND NOT IS_SYMLINK "${TARGET}")
    get_filename_component(folder "${TARGET}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
