// RestartWithVariable through a real program: without the variable it starts once more with it
// and the same arguments; with the variable already set (to anything) it does not restart.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kProbe = QUILLON_PROBE_PROGRAM;

std::string run(const std::string& command) {
  std::string out;
#ifdef _WIN32
  // cmd /c takes the line as it is when the whole of it is quoted once more.
  if (FILE* pipe = ::_popen(("\"" + command + "\"").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    ::_pclose(pipe);
  }
#else
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    ::pclose(pipe);
  }
#endif
  return out;
}

int starts(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  int n = 0;
  for (std::size_t at = 0; (at = s.str().find("start", at)) != std::string::npos; at += 5) ++n;
  return n;
}

TEST(ProcessEnv, RestartsOnceWithTheVariableAndTheSameArguments) {
  char tmpl[] = "/tmp/process-env-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  const std::filesystem::path count = dir / "count";
#ifdef _WIN32
  // cmd runs the probe with this process's environment; the restart goes through CreateProcessW
  // with the same command line, quoted argument and all.
  const std::string probe =
      "\"" + std::filesystem::path(kProbe).make_preferred().string() + "\" " + count.string();
  ASSERT_EQ(_putenv_s("QUILLON_PROBE", ""), 0);
  EXPECT_EQ(run(probe + " a \"b c\""), "restarted a b c");
  EXPECT_EQ(starts(count), 2);
  std::filesystem::remove(count);
  ASSERT_EQ(_putenv_s("QUILLON_PROBE", "mine"), 0);
  EXPECT_EQ(run(probe + " a"), "mine a");
  EXPECT_EQ(starts(count), 1);
  _putenv_s("QUILLON_PROBE", "");
#else
  EXPECT_EQ(run("env -u QUILLON_PROBE " + kProbe + " " + count.string() + " a 'b c'"),
            "restarted a b c");
  EXPECT_EQ(starts(count), 2);
  std::filesystem::remove(count);
  EXPECT_EQ(run("QUILLON_PROBE=mine " + kProbe + " " + count.string() + " a"), "mine a");
  EXPECT_EQ(starts(count), 1);
#endif
  std::filesystem::remove_all(dir);
}

}  // namespace
