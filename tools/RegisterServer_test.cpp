/*
 * Tests RegisterServerMain and the built command against a fake server library, reading the
 * results back from a TempRegistry. Each test reads the store afresh rather than keeping state, so
 * the checks see what the last call wrote. Registration is confirmed by following a ProgID to its
 * CLSID and then to its InprocServer32 path.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/com/Client.h"
#include "platform/com/RegistryStore.h"
#include "platform/com/testing/TempRegistry.h"
#include "tools/RegisterServer.h"

namespace {
class RegisterServerTest : public ::testing::Test {
 protected:
  // Follows ProgID\CLSID to CLSID\<clsid>\InprocServer32; gives nullopt when the ProgID has no
  // CLSID entry.
  std::optional<std::string> Server(const std::string& progId) {
    RegistryStore store = m_Registry.Read();
    auto clsid = store.GetValue(progId + "\\CLSID");
    if (!clsid) return std::nullopt;
    return store.GetValue("CLSID\\" + *clsid + "\\InprocServer32");
  }
  TempRegistry m_Registry;
  // Folder holding the temporary registry file; used below to build a library path that does not
  // exist.
  const std::string m_Dir = std::filesystem::path(m_Registry.Path()).parent_path().string();
};
}  // namespace

TEST_F(RegisterServerTest, RegistersAndUnregistersALibrary) {
  std::string out;
  ASSERT_EQ(RegisterServerMain({FAKE_SERVER_PATH}, &out), kRegisterOk) << out;
  EXPECT_NE(out.find("DllRegisterServer in"), std::string::npos);
  // The stored server path is the canonical form of the library path.
  EXPECT_EQ(Server("Fake.FakeCtrl.1"), std::filesystem::canonical(FAKE_SERVER_PATH).string());
  out.clear();
  // Flags are accepted with '-' and in upper case; "/s" leaves the output empty.
  ASSERT_EQ(RegisterServerMain({"-U", "/s", FAKE_SERVER_PATH}, &out), kRegisterOk);
  EXPECT_EQ(out, "") << "silent";
  EXPECT_FALSE(Server("Fake.FakeCtrl.1").has_value());
}

TEST_F(RegisterServerTest, ReportsEachWayOfFailing) {
  std::string out;
  struct Case {
    std::vector<std::string> args;
    int expected;
  } cases[] = {
      {{}, kRegisterUsage},
      {{"/u"}, kRegisterUsage},
      {{"a.so", "b.so"}, kRegisterUsage},
      {{m_Dir + "/missing.so"}, kRegisterLoadFailed},
      {{"libc.so.6"}, kRegisterLoadFailed},  // a bare name is looked for in the current folder only
      {{"/u", FAKE_SERVER_PATH}, kRegisterCallFailed},  // nothing registered yet
  };
  // The output is not cleared between cases, so the check below searches everything they printed.
  for (const Case& c : cases) EXPECT_EQ(RegisterServerMain(c.args, &out), c.expected) << out;
  EXPECT_NE(out.find("failed with error code 0x80040200."), std::string::npos) << out;
  // libm loads but has no DllRegisterServer, so the entry point is reported missing; this check
  // runs only where that file exists.
  if (std::filesystem::exists("/lib/x86_64-linux-gnu/libm.so.6")) {
    EXPECT_EQ(RegisterServerMain({"/lib/x86_64-linux-gnu/libm.so.6"}, &out), kRegisterEntryMissing);
  }
}

TEST_F(RegisterServerTest, TheProgramRunsAsACommand) {
  std::string command = std::string(REGSVR_PATH) + " /s " + FAKE_SERVER_PATH;
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kRegisterOk);
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Fake.FakeCtrl.1", &clsid), S_OK);
  status = std::system((std::string(REGSVR_PATH) + " /s /u " + FAKE_SERVER_PATH + " 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), kRegisterOk);
  // Unregistering twice fails the second time because nothing is registered any more.
  status = std::system((std::string(REGSVR_PATH) + " /s /u " + FAKE_SERVER_PATH + " 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), kRegisterCallFailed);
}
