/*
 * Tests the text-file registry store through its public calls, in a fresh temporary directory per
 * test whose store path sits in a subfolder that usually does not exist yet. They check that keys
 * and values survive a save and reload, with lookups that ignore ASCII case and stray backslashes.
 * They check that deny lines in the file block writes and deletes on a key and everything below
 * it, and that a failed save keeps the earlier file and leaves no other file beside it. They also
 * check that saving through a symbolic link keeps the link, and how DefaultPath is chosen from
 * environment variables.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/com/RegistryStore.h"

namespace {
// mkdtemp replaces the trailing X characters of the pattern in place. The store file lies in sub/,
// which most tests never create, so a successful Save there shows the store creates its parent
// folder.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quelm_regstore_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    m_Path = m_Dir + "/sub/registry.txt";
  }
  // Removes the whole directory, with sub/, any link and any store file, after each test.
  void TearDown() override { std::filesystem::remove_all(m_Dir); }
  std::string m_Dir, m_Path;
};
}  // namespace

TEST_F(RegistryStoreTest, KeepsKeysAndValuesAcrossSaveAndLoad) {
  RegistryStore store(m_Path);
  ASSERT_EQ(store.Load(), S_OK) << "a missing file is an empty store";
  // The default value (empty name) holds a tab, a percent sign, CR and LF, which must survive the
  // text format. "CLSID\\{A}0" and the name ending in byte 0x01 share the text prefix "CLSID\\{A}"
  // and must not count as below it when that key is deleted.
  ASSERT_EQ(store.SetValue("CLSID\\{A}\\InprocServer32", "", "/x/lib with\ttab%\r\nline.so"), S_OK);
  ASSERT_EQ(store.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"), S_OK);
  ASSERT_EQ(store.CreateKey("CLSID\\{A}\\Control"), S_OK);
  ASSERT_EQ(store.SetValue("CLSID\\{A}0", "", "sibling"), S_OK);
  ASSERT_EQ(store.SetValue(std::string("CLSID\\{A}\x01"), "", "control byte"), S_OK);
  ASSERT_EQ(store.Save(), S_OK);

  RegistryStore back(m_Path);
  ASSERT_EQ(back.Load(), S_OK);
  EXPECT_EQ(back.GetValue("clsid\\{a}\\inprocserver32"), "/x/lib with\ttab%\r\nline.so");
  // Lookups ignore ASCII case in both key and value names, and leading, trailing and doubled
  // backslashes in the key path.
  EXPECT_EQ(back.GetValue("\\CLSID\\\\{A}\\InprocServer32\\", "threadingmodel"), "Apartment");
  EXPECT_TRUE(back.KeyExists("CLSID\\{A}\\Control"));
  EXPECT_TRUE(back.KeyExists("CLSID")) << "parents are created";
  EXPECT_FALSE(back.GetValue("CLSID\\{A}\\Control").has_value());
  // SubKeys lists direct children only, in sorted order. Control comes first even though
  // InprocServer32 was created before it.
  EXPECT_EQ(back.SubKeys("CLSID\\{A}"), (std::vector<std::string>{"Control", "InprocServer32"}));

  EXPECT_EQ(back.DeleteTree("CLSID\\{A}"), S_OK);
  EXPECT_FALSE(back.KeyExists("CLSID\\{A}\\InprocServer32"));
  EXPECT_EQ(back.GetValue("CLSID\\{A}0"), "sibling") << "a key sharing the prefix is not below it";
  EXPECT_EQ(back.GetValue(std::string("CLSID\\{A}\x01")), "control byte");
  // Deleting a tree that is already gone reports S_FALSE rather than an error.
  EXPECT_EQ(back.DeleteTree("CLSID\\{A}"), S_FALSE);
}

TEST_F(RegistryStoreTest, DeniedKeysRefuseWritesAndDeletes) {
  std::filesystem::create_directories(m_Dir + "/sub");
  // Fields are tab-separated: a comment, a deny line, a key line, and a value line whose empty
  // second field is the default value name. The unrecognized last line must not make Load fail.
  std::ofstream(m_Path) << "# test\ndeny\tTypeLib\nkey\tTypeLib\\{L}\nvalue\tCLSID\\{C}\t\tname\nbogus line\n";
  RegistryStore store(m_Path);
  ASSERT_EQ(store.Load(), S_OK);
  EXPECT_EQ(store.GetValue("CLSID\\{C}"), "name");
  EXPECT_EQ(store.SetValue("TypeLib\\{L}\\1.0", "", "x"), E_ACCESSDENIED);
  EXPECT_EQ(store.DeleteTree("TypeLib\\{L}"), E_ACCESSDENIED);
  EXPECT_EQ(store.SetValue("TypeLibrary", "", "x"), S_OK) << "only the key and what is below it";
  ASSERT_EQ(store.Save(), S_OK);
  RegistryStore back(m_Path);
  ASSERT_EQ(back.Load(), S_OK);
  // The deny rule is written back by Save and still matches, ignoring case, after a reload.
  EXPECT_TRUE(back.IsDenied("typelib\\{L}"));
}

TEST_F(RegistryStoreTest, AFailedSaveKeepsTheOldFile) {
  RegistryStore store(m_Path);
  ASSERT_EQ(store.SetValue("A", "", "1"), S_OK);
  ASSERT_EQ(store.Save(), S_OK);
  // Using the directory itself as the store path makes reading it and replacing it fail, giving
  // the two REGDB errors.
  RegistryStore blocked(m_Dir);  // a folder cannot be replaced by a file
  EXPECT_EQ(blocked.Load(), REGDB_E_READREGDB);
  EXPECT_EQ(blocked.Save(), REGDB_E_WRITEREGDB);
  RegistryStore back(m_Path);
  ASSERT_EQ(back.Load(), S_OK);
  EXPECT_EQ(back.GetValue("A"), "1");
  for (const auto& entry : std::filesystem::directory_iterator(m_Dir + "/sub"))
    EXPECT_EQ(entry.path().filename(), "registry.txt") << "no temporary file is left";
}

TEST_F(RegistryStoreTest, SavesThroughALinkToTheStore) {
  // A store kept elsewhere and linked into the config folder stays linked after a save.
  std::filesystem::create_directories(m_Dir + "/elsewhere");
  std::filesystem::create_directories(m_Dir + "/sub");
  // The relative link resolves against sub/ to elsewhere/store.txt, which does not exist yet. The
  // save must write the target rather than replace the link with a plain file.
  std::filesystem::create_symlink("../elsewhere/store.txt", m_Path);
  RegistryStore store(m_Path);
  ASSERT_EQ(store.SetValue("A", "", "linked"), S_OK);
  ASSERT_EQ(store.Save(), S_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(m_Path)));
  RegistryStore target(m_Dir + "/elsewhere/store.txt");
  ASSERT_EQ(target.Load(), S_OK);
  EXPECT_EQ(target.GetValue("A"), "linked");
}

TEST(RegistryStorePath, ComesFromTheEnvironment) {
  const char* saved = std::getenv("QUELM_REGISTRY");
  std::string keep = saved ? saved : "";
  const char* home = std::getenv("HOME");
  std::string keepHome = home ? home : "";
  setenv("QUELM_REGISTRY", "/tmp/x/reg.txt", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/tmp/x/reg.txt");
  setenv("QUELM_REGISTRY", "", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/tmp/cfg/quelm/registry.txt");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/home/someone/.config/quelm/registry.txt");
  if (home) setenv("HOME", keepHome.c_str(), 1);
  if (saved) setenv("QUELM_REGISTRY", keep.c_str(), 1);
  else unsetenv("QUELM_REGISTRY");
}
