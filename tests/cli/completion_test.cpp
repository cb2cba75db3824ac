// SPDX-License-Identifier: MIT
// The bash completion's operands and option values: what it offers after
// the words typed so far, given as bash hands them over, with "--option=value"
// as one word or split at '=' as bash's default word breaks split it.
#include <fstream>
#include <set>
#include <sstream>

#include "tests/cli/fixture.h"

namespace kvrn::test {
namespace {

TEST_F(Cli, BashCompletionOffersEachOperandAndOptionValue) {
  if (system("command -v bash >/dev/null") != 0) GTEST_SKIP() << "no bash";
  for (const char* name : {"a.png", "B.PNG", "notes.txt"}) std::ofstream(path(name)) << "";
  fs::create_directory(path("frames"));
  const std::set<std::string> pictures{"a.png", "B.PNG", "frames"};  // folders lead to pictures
  const std::set<std::string> folders{"frames"};

  struct Case {
    const char* words;  // after "kvrn", the last one being completed
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {"''", {"fill", "mask", "fade", "blur", "stretch", "background", "gallery", "--help",
              "--version"}},
      {"fade ''", pictures},
      {"fade a.png ''", folders},
      {"fade --color 000000 a.png ''", folders},
      {"fade --frames=4 a.png ''", folders},
      {"fade a.png frames ''", {}},
      {"mask - a.png ''", pictures},
      {"mask a.png a.png out.png ''", {}},
      {"gallery ''", folders},
      {"fill --level 40 --color 000000 a.png ''", pictures},
      {"fill -- a.png ''", pictures},
      {"fade --mode ''", {"in", "out"}},
      {"fade --mode=''", {"--mode=in", "--mode=out"}},
      {"fade --mode=o", {"--mode=out"}},
      {"fade --mode = ''", {"in", "out"}},
      {"fade --mode = o", {"out"}},
      {"stretch a.png out.png --variant=''", {"--variant=1", "--variant=2"}},
      {"background a.png out.png --placement=CT", {"--placement=CTile",
                                                  "--placement=CTile_NoEveryWindow"}},
      {"background a.png out.png --placement = CT", {"CTile", "CTile_NoEveryWindow"}},
      {"fill --level=''", {}},
      {"fill --le", {"--level"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    std::ofstream(path("complete.sh"))
        << ". " << KVRN_COMPLETION << "\nCOMP_WORDS=(kvrn " << c.words
        << ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_kvrn\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    ToolRun run = run_shell("bash complete.sh", dir_);
    EXPECT_EQ(run.err, "");
    std::set<std::string> offered;
    std::istringstream lines(run.out);
    for (std::string word; lines >> word;) offered.insert(word);
    EXPECT_EQ(offered, c.offered);
  }
}

}  // namespace
}  // namespace kvrn::test
