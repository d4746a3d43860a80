# The fuzz targets and their sources, below the project's root. Read by the
# fuzz build, which builds them, and by the main build, which runs them as
# tests: each defines pell_fuzz_target for its part.
pell_fuzz_target(command_line fuzz/command_line_fuzz.cpp text/CommandLine.cpp)
pell_fuzz_target(integer_text fuzz/integer_text_fuzz.cpp support/IntegerText.cpp)
pell_fuzz_target(folder_of fuzz/folder_of_fuzz.cpp text/PathText.cpp)
pell_fuzz_target(viewer_text fuzz/viewer_text_fuzz.cpp plugins/viewer/Document.cpp
                 plugins/viewer/LineIndex.cpp plugins/viewer/TextCells.cpp plugins/viewer/Hex.cpp
                 plugins/viewer/Search.cpp plugins/viewer/Wrap.cpp)
