/*
 * Tests how the program finds its HTML help page. HelpFileCandidates turns the program's folder
 * and a colon-separated list of data folders into an ordered list of paths, and FindHelpFile
 * returns the first of those paths that exists as a file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/help_file.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then writes a minimal page, so the path exists as a regular
// file.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "<html></html>";
}

}  // namespace

TEST(HelpFile, LooksBesideTheProgramThenInTheShareFoldersInThatOrder) {
    // The relative entry and the empty one between two colons add no path. The share folder beside
    // the program's parent comes second.
    EXPECT_EQ(HelpFileCandidates("/opt/kv/bin", "/data/one:relative/two::/data/three"),
              (std::vector<fs::path>{"/opt/kv/bin/kvarnel.html", "/opt/kv/share/kvarnel/kvarnel.html",
                                     "/data/one/kvarnel/kvarnel.html", "/data/three/kvarnel/kvarnel.html"}));
    // Without the desktop's folders, the standard ones; none twice.
    EXPECT_EQ(HelpFileCandidates("/usr/bin", ""),
              (std::vector<fs::path>{"/usr/bin/kvarnel.html", "/usr/share/kvarnel/kvarnel.html",
                                     "/usr/local/share/kvarnel/kvarnel.html"}));
}

TEST(HelpFile, TheFirstPageThatIsThereIsTaken) {
    kvtest::TempDir dir;
    const fs::path bin = dir.path() / "prefix" / "bin";
    const fs::path data = dir.path() / "xdg";
    fs::create_directories(bin);
    EXPECT_FALSE(FindHelpFile(bin, data.string()));
    // A folder of that name is no page.
    fs::create_directories(data / "kvarnel" / "kvarnel.html");
    // The search skips a folder with the page's name instead of returning it.
    EXPECT_FALSE(FindHelpFile(bin, data.string()));

    Touch(dir.path() / "prefix" / "share" / "kvarnel" / "kvarnel.html");
    EXPECT_EQ(FindHelpFile(bin, data.string()), dir.path() / "prefix" / "share" / "kvarnel" / "kvarnel.html");
    // The page beside the program comes first in the order, so it wins over the share page that
    // already exists.
    Touch(bin / "kvarnel.html");
    EXPECT_EQ(FindHelpFile(bin, data.string()), bin / "kvarnel.html");
}
