# Arbitrary bytes as an archive: the directory reader must answer with a table or ArchiveError.
dodari_add_fuzzer(fuzz_pak_directory SOURCES fuzz_pak_directory.cpp LIBS dodari_archive)
