# Run by CPack before it packs: strips the programs as Debian's own build
# helpers do, the compiler's .comment and .note sections included, which
# CPack's stripping leaves in.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
