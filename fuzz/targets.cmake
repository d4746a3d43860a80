# The fuzz targets and their sources, below the project's root. Read by the
# fuzz build, which builds them, and by the main build, which runs them as
# tests: each defines pell_fuzz_target for its part.
pell_fuzz_target(command_line fuzz/command_line_fuzz.cpp text/CommandLine.cpp)
pell_fuzz_target(integer_text fuzz/integer_text_fuzz.cpp support/IntegerText.cpp)
pell_fuzz_target(folder_of fuzz/folder_of_fuzz.cpp text/PathText.cpp)
pell_fuzz_target(viewer_text fuzz/viewer_text_fuzz.cpp plugins/viewer/model/Bytes.cpp plugins/viewer/model/Document.cpp plugins/viewer/model/LineParts.cpp
                 plugins/viewer/model/LineIndex.cpp plugins/viewer/model/Units.cpp plugins/viewer/model/Cells.cpp
                 plugins/viewer/model/Columns.cpp
                 plugins/viewer/model/Hex.cpp plugins/viewer/model/Wrap.cpp plugins/viewer/model/Words.cpp
                 plugins/viewer/model/SelectionText.cpp plugins/viewer/model/MatchPlan.cpp
                 plugins/viewer/model/Matcher.cpp plugins/viewer/model/LinearScan.cpp)
