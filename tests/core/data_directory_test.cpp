#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/data_directory.h"
#include "support/run_program.h"

// A run without --data: Data/ beside the executable wins whenever it exists; an installed program
// (bin/ beside share/korvane/demo/) falls back on the demo installed with it.
TEST(DataDirectory, DataBesideTheProgramThenTheInstalledDemoThenDataAgain) {
    TempDir prefix;
    ASSERT_FALSE(prefix.path.empty());
    const std::string bin = prefix.path + "/bin/";
    const std::string demo = prefix.path + "/share/korvane/demo/";
    std::filesystem::create_directories(bin);

    // Nothing installed: the message about the missing directory names Data/ beside the program.
    EXPECT_EQ(DefaultDataPath(bin), bin + "Data/");

    // An installed demo without a script is no data directory either.
    std::filesystem::create_directories(demo);
    EXPECT_EQ(DefaultDataPath(bin), bin + "Data/");

    std::ofstream(demo + "script.txt") << "\n";
    EXPECT_EQ(DefaultDataPath(bin), demo);   // a path without "..", as messages print it

    // Data/ beside the program is the data directory, script or not.
    std::filesystem::create_directories(bin + "Data");
    EXPECT_EQ(DefaultDataPath(bin), bin + "Data/");
}
