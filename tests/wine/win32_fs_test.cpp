// The Windows file system and process start on real folders (run under Wine on Linux).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Platform.h"
#include "engine/ProcessStarter.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

// Adds the extended-length prefix, which lets the system take paths past MAX_PATH and skip its
// usual path normalization. Every disk helper below goes through it, so the same helpers also work
// in the deep folders that some tests build.
std::wstring Long(const std::wstring& full) { return L"\\\\?\\" + full; }

void MakeFolder(const std::wstring& full) {
  // A failed assertion here returns only from this helper; the calling test runs on after it.
  ASSERT_TRUE(CreateDirectoryW(Long(full).c_str(), nullptr)) << Utf8Text(full);
}

void MakeFile(const std::wstring& full, const std::string& bytes = "x", DWORD attributes = 0) {
  // CREATE_NEW refuses a name that already exists, so a test can never overwrite a file by
  // accident. Share mode 0 holds the file exclusively until CloseHandle.
  HANDLE file = CreateFileW(Long(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8Text(full);
  DWORD written = 0;
  // Empty contents skip WriteFile altogether, so passing "" makes a file of length zero.
  const bool ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(ok);
  // Attributes are applied only after the contents are written and the handle is closed. The
  // default of 0 leaves the file normal.
  if (attributes != 0) {
    ASSERT_TRUE(SetFileAttributesW(Long(full).c_str(), attributes));
  }
}

std::string ReadAll(const std::wstring& full) {
  // A file that cannot be opened reads as "<missing>", so a comparison fails with a visible
  // marker. Lines turns that marker into zero lines, because it holds no newline.
  HANDLE file = CreateFileW(Long(full).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The names in a folder with their letters as stored, sorted; folders end in "\".
std::vector<std::string> NamesIn(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  // A folder that is missing or unreadable gives an empty list.
  HANDLE find = FindFirstFileW(Long(folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    // The trailing backslash lets an expected list tell a folder such as "maps\" apart from a file
    // of the same name.
    names.push_back(Utf8Text(name) + ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "\\" : ""));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  // The sort is by bytes, so capitals come before small letters and '~' comes after both. For
  // example, "FOO.hpa" lists before "foo.pk3", and "~kolv2-…" entries come last.
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::wstring& full) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(Long(full + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = full + L"\\" + name;
      // Attributes are cleared first because DeleteFileW refuses read-only files. Hidden and
      // system entries are then handled like any other.
      SetFileAttributesW(Long(child).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileW(Long(child).c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  // The folder itself goes last, after its contents. On a path that does not exist every call
  // fails quietly, so SetUp can call this on a folder that is not there.
  RemoveDirectoryW(Long(full).c_str());
}

// A fresh game folder in the temporary folder. Its name holds a blank and a non-ASCII letter,
// so every test also covers both in the game folder's path.
class WinFs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static counter gives each test in the run its own folder, and the process id keeps
    // separate runs apart. For example, process 1234 gets "…-1234-1", then "…-1234-2".
    static int count = 0;
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 0u);
    std::wstring base(temp, length);
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    root_ = base + L"\\kolv2 fs \u00dc-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
    // Clears anything that an earlier run with the same process id and counter left behind.
    RemoveTree(root_);
    MakeFolder(root_);
    MakeFolder(root_ + L"\\main");
    // The file system under test is rooted at the UTF-8 form of the folder, and every RelPath in
    // these tests is resolved from there.
    files_ = MakeGameFileSystem(Utf8Text(root_));
  }
  void TearDown() override { RemoveTree(root_); }

  // Builds the full wide path of an entry in main, for the helpers that touch the disk directly
  // and bypass the file system under test.
  std::wstring Main(const std::wstring& name) const { return root_ + L"\\main\\" + name; }

  std::wstring root_;
  std::unique_ptr<FileSystem> files_;
};

TEST_F(WinFs, LookupsIgnoreCaseAndHiddenOrSystemFilesDoNotCount) {
  MakeFile(Main(L"Pak0.pk3"), "12345");
  MakeFile(Main(L"Hidden.pk3"), "x", FILE_ATTRIBUTE_HIDDEN);
  MakeFile(Main(L"Sys.pk3"), "x", FILE_ATTRIBUTE_SYSTEM);
  MakeFile(Main(L"ReadOnly.pk3"), "abc", FILE_ATTRIBUTE_READONLY);
  MakeFolder(Main(L"global"));
  MakeFolder(Main(L"Xmodels"));
  // The folder is hidden after it is made, because MakeFolder takes no attributes.
  SetFileAttributesW(Long(Main(L"Xmodels")).c_str(), FILE_ATTRIBUTE_HIDDEN);

  struct Case {
    RelPath path;
    bool file;
    bool exists;
    // A value of 0 means the case expects Length to fail.
    std::uint64_t length;  // 0: Length fails
  };
  // Hidden and system files count as absent, yet the hidden folder xmodels still exists. A
  // read-only file counts as normal. A folder exists but is not a file and has no length.
  const Case cases[] = {
      {{"main", "Pak0.pk3"}, true, true, 5},       {{"MAIN", "pak0.PK3"}, true, true, 5},
      {{"main", "readonly.pk3"}, true, true, 3},   {{"main", "hidden.pk3"}, false, false, 0},
      {{"main", "SYS.pk3"}, false, false, 0},      {{"main", "GLOBAL"}, false, true, 0},
      {{"main", "xmodels"}, false, true, 0},       {{"main", "missing.pk3"}, false, false, 0},
      {{"nofolder", "Pak0.pk3"}, false, false, 0},
  };
  for (const Case& c : cases) {
    const std::string name = c.path.parts[0] + "\\" + c.path.Leaf();
    EXPECT_EQ(files_->ExistsAsFile(c.path), c.file) << name;
    EXPECT_EQ(files_->Exists(c.path), c.exists) << name;
    // The starting value of 99 only matters on failure, where it is not checked.
    std::uint64_t bytes = 99;
    EXPECT_EQ(files_->Length(c.path, bytes), c.length != 0) << name;
    if (c.length != 0) {
      EXPECT_EQ(bytes, c.length) << name;
    }
  }
}

TEST_F(WinFs, EnumerateListsPlainFilesByExtensionIgnoringCase) {
  MakeFile(Main(L"Pak0.pk3"));
  MakeFile(Main(L"MyMap.PK3"));
  MakeFile(Main(L"M\u00fcller.pk3"));
  MakeFile(Main(L"parked.Hpa"));
  MakeFile(Main(L"readme.txt"));
  // Its 8.3 short name ends in ".PK3": a "*.pk3" search would wrongly report it on Windows.
  MakeFile(Main(L"notes.pk3old"));
  MakeFile(Main(L"hidden.pk3"), "x", FILE_ATTRIBUTE_HIDDEN);
  MakeFile(Main(L"system.pk3"), "x", FILE_ATTRIBUTE_SYSTEM);
  MakeFolder(Main(L"folder.pk3"));

  // The "stale" entry shows that Enumerate replaces the list's contents rather than appending to
  // them.
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(files_->Enumerate({"MAIN"}, ".pk3", names));
  std::sort(names.begin(), names.end());
  // Only visible plain files whose extension is .pk3 in any letters are listed. The hidden file,
  // the system file, folder.pk3, notes.pk3old and readme.txt are all left out.
  EXPECT_EQ(names, (std::vector<std::string>{"MyMap.PK3", "M\xc3\xbcller.pk3", "Pak0.pk3"}));

  // The list is not cleared first; getting exactly one name back confirms again that the old
  // contents are dropped.
  ASSERT_TRUE(files_->Enumerate({"main"}, ".hpa", names));
  EXPECT_EQ(names, std::vector<std::string>{"parked.Hpa"});

  names = {"stale"};
  // A missing folder counts as success with no names. A path that names a file fails, and the list
  // is still emptied.
  EXPECT_TRUE(files_->Enumerate({"main", "missing"}, ".pk3", names)) << "a missing folder";
  EXPECT_TRUE(names.empty());

  names = {"stale"};
  EXPECT_FALSE(files_->Enumerate({"main", "Pak0.pk3"}, ".pk3", names)) << "a file, not a folder";
  EXPECT_TRUE(names.empty());
}

TEST_F(WinFs, RenameNeverReplacesAndWritesTheLettersGiven) {
  MakeFile(Main(L"MyMap.PK3"), "map");
  MakeFile(Main(L"foo.pk3"), "new");
  MakeFile(Main(L"FOO.hpa"), "old");
  MakeFile(Main(L"hidden.pk3"), "x", FILE_ATTRIBUTE_HIDDEN);
  MakeFolder(Main(L"global"));
  MakeFolder(Main(L"maps"));
  MakeFolder(Main(L"Xmaps"));

  // A refusal leaves its reason in GetLastError, as the system gave it.
  struct Case {
    RelPath from;
    RelPath to;
    bool renamed;
    FailureCause cause;  // why it failed
    DWORD error;         // when refused
  };
  // Name clashes are judged without regard to case. foo.hpa meets FOO.hpa. Xmaps to XMAPS is
  // refused even though both name the same entry. A hidden source is treated as missing.
  const Case cases[] = {
      {{"main", "mymap.pk3"}, {"main", "MyMap.hpa"}, true, FailureCause::Unknown, 0},
      {{"main", "global"}, {"main", "Xglobal"}, true, FailureCause::Unknown, 0},
      {{"main", "foo.pk3"}, {"main", "foo.hpa"}, false, FailureCause::Taken, ERROR_ALREADY_EXISTS},  // FOO.hpa is there
      {{"main", "maps"}, {"main", "Xmaps"}, false, FailureCause::Taken, ERROR_ALREADY_EXISTS},
      {{"main", "Xmaps"},
       {"main", "XMAPS"},
       false,
       FailureCause::Taken,
       ERROR_ALREADY_EXISTS},  // only the letters differ
      {{"main", "gone.pk3"}, {"main", "gone.hpa"}, false, FailureCause::Missing, ERROR_FILE_NOT_FOUND},
      {{"main", "hidden.pk3"}, {"main", "hidden.hpa"}, false, FailureCause::Missing, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clearing the error first ensures that the value checked below comes from this Rename and not
    // from an earlier call.
    SetLastError(0);
    EXPECT_EQ(files_->Rename(c.from, c.to), c.renamed) << c.from.Leaf() << " -> " << c.to.Leaf();
    if (!c.renamed) {
      EXPECT_EQ(GetLastError(), c.error) << c.from.Leaf() << " -> " << c.to.Leaf();
      EXPECT_EQ(files_->LastFailure().cause, c.cause) << c.from.Leaf();
    }
  }
  // Renamed entries carry the letters of the target as given, such as "MyMap.hpa" from
  // "mymap.pk3". Every refused rename left its names in place.
  EXPECT_EQ(NamesIn(root_ + L"\\main"), (std::vector<std::string>{"FOO.hpa", "MyMap.hpa", "Xglobal\\", "Xmaps\\",
                                                                  "foo.pk3", "hidden.pk3", "maps\\"}));
  // The contents confirm that no refused rename replaced an existing file.
  EXPECT_EQ(ReadAll(Main(L"MyMap.hpa")), "map");
  EXPECT_EQ(ReadAll(Main(L"FOO.hpa")), "old");
  EXPECT_EQ(ReadAll(Main(L"foo.pk3")), "new");
}

TEST_F(WinFs, RemoveDeletesPlainFilesOnly) {
  MakeFile(Main(L"intro.RoQ"));
  MakeFile(Main(L"hidden.roq"), "x", FILE_ATTRIBUTE_HIDDEN);
  MakeFolder(Main(L"video"));

  // The lookup ignores case, so "INTRO.roq" removes intro.RoQ. The second attempt then finds
  // nothing to remove.
  EXPECT_TRUE(files_->Remove({"main", "INTRO.roq"}));
  EXPECT_FALSE(files_->Remove({"main", "intro.RoQ"})) << "already gone";
  // A hidden file and a folder are both refused, and both are still listed afterwards.
  EXPECT_FALSE(files_->Remove({"main", "hidden.roq"}));
  EXPECT_FALSE(files_->Remove({"main", "video"}));
  EXPECT_EQ(NamesIn(root_ + L"\\main"), (std::vector<std::string>{"hidden.roq", "video\\"}));
}

TEST_F(WinFs, CopyWritesTheWholeFileUnderTheLettersGivenAndNeverReplaces) {
  // Larger than one copy chunk, and not a multiple of it.
  std::string movie(3 * 1024 * 1024 + 17, '\0');
  // The byte pattern changes with both the position and the 4096-byte block, so a chunk written
  // twice or in the wrong place would change the contents.
  for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<char>(i * 7 + i / 4096);
  MakeFile(Main(L"KOLVintro.RoQ"), movie);
  MakeFile(Main(L"ORGintro.RoQ"), "kept");

  // The source is found whatever its letters, and the copy is named exactly as the target is
  // given.
  EXPECT_TRUE(files_->Copy({"main", "kolvintro.roq"}, {"main", "intro.RoQ"}));
  EXPECT_EQ(ReadAll(Main(L"intro.RoQ")), movie);
  std::uint64_t bytes = 0;
  EXPECT_TRUE(files_->Length({"main", "intro.roq"}, bytes));
  EXPECT_EQ(bytes, movie.size());

  // "orgintro.roq" matches the existing ORGintro.RoQ when case is ignored, so the copy is refused
  // and the old contents stay.
  EXPECT_FALSE(files_->Copy({"main", "KOLVintro.RoQ"}, {"main", "orgintro.roq"}));
  EXPECT_EQ(ReadAll(Main(L"ORGintro.RoQ")), "kept");
  EXPECT_FALSE(files_->Copy({"main", "missing.RoQ"}, {"main", "other.RoQ"}));
  // A target folder that does not exist fails the copy.
  EXPECT_FALSE(files_->Copy({"main", "KOLVintro.RoQ"}, {"main", "nofolder", "intro.RoQ"}));

  EXPECT_EQ(NamesIn(root_ + L"\\main"), (std::vector<std::string>{"KOLVintro.RoQ", "ORGintro.RoQ", "intro.RoQ"}));
}

TEST_F(WinFs, WorksBelowAGameFolderLongerThan260Characters) {
  std::wstring deep = root_;
  for (int i = 0; i < 5; ++i) {
    // Five levels of 60 letters, each with a separator, on top of the root make the path longer
    // than 300 characters, as the next line checks.
    deep += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    MakeFolder(deep);
  }
  ASSERT_GT(deep.size(), 300u);
  MakeFolder(deep + L"\\main");
  MakeFile(deep + L"\\main\\Custom.PK3", "custom");
  // A second file system rooted at the deep folder; every operation below goes through it.
  const std::unique_ptr<FileSystem> files = MakeGameFileSystem(Utf8Text(deep));

  std::vector<std::string> names;
  ASSERT_TRUE(files->Enumerate({"main"}, ".pk3", names));
  EXPECT_EQ(names, std::vector<std::string>{"Custom.PK3"});
  EXPECT_TRUE(files->ExistsAsFile({"main", "custom.pk3"}));
  EXPECT_TRUE(files->Rename({"main", "Custom.PK3"}, {"main", "Custom.hpa"}));
  EXPECT_TRUE(files->Copy({"main", "Custom.hpa"}, {"main", "Copy.hpa"}));
  std::uint64_t bytes = 0;
  EXPECT_TRUE(files->Length({"main", "copy.hpa"}, bytes));
  EXPECT_EQ(bytes, 6u);
  EXPECT_TRUE(files->Remove({"main", "Custom.hpa"}));
  EXPECT_EQ(NamesIn(deep + L"\\main"), std::vector<std::string>{"Copy.hpa"});
  // FullPath returns the plain path without the extended-length prefix.
  EXPECT_EQ(files->FullPath({"main", "Copy.hpa"}), Utf8Text(deep) + "\\main\\Copy.hpa");
}

TEST_F(WinFs, NonAsciiNamesTravelAsUtf8) {
  MakeFile(Main(L"M\u00fcller.pk3"), "m");
  // Enumerate must report the name made above as these UTF-8 bytes, and Rename and Copy take names
  // in the same form.
  const std::string muller = "M\xc3\xbcller";

  std::vector<std::string> names;
  ASSERT_TRUE(files_->Enumerate({"main"}, ".pk3", names));
  ASSERT_EQ(names, std::vector<std::string>{muller + ".pk3"});
  // The name that Enumerate reported is fed straight back into Rename, so the round trip must be
  // exact.
  EXPECT_TRUE(files_->Rename({"main", names[0]}, {"main", muller + ".hpa"}));
  EXPECT_TRUE(files_->Copy({"main", muller + ".hpa"}, {"main",
                                                       "\xc3\x9c"
                                                       "ber.hpa"}));
  EXPECT_EQ(NamesIn(root_ + L"\\main"), (std::vector<std::string>{muller + ".hpa",
                                                                  "\xc3\x9c"
                                                                  "ber.hpa"}));
  // The copy is read back by its wide-character name, so the UTF-8 target given to Copy must have
  // become that name on disk.
  EXPECT_EQ(ReadAll(Main(L"\u00dcber.hpa")), "m");
}

// Every element names one entry of its folder: none may climb out, split in two or reach a
// stream, even where the path it would make leads to a real file.
TEST_F(WinFs, AnElementThatIsNotOneNameFailsEveryOperation) {
  MakeFile(Main(L"Pak0.pk3"), "pak");
  // The leaf of the test folder, so the first bad path climbs out through ".." and back down to
  // the real Pak0.pk3.
  const std::string rootName = Utf8Text(root_.substr(root_.rfind(L'\\') + 1));
  // Each part is tested in turn: a climb, a dot, an empty name, a separator inside a part, a
  // stream suffix, a wildcard, a byte that UTF-8 never uses, and an embedded NUL.
  const RelPath bad[] = {
      {"..", rootName, "main", "Pak0.pk3"},
      {"main", ".", "Pak0.pk3"},
      {"main", "", "Pak0.pk3"},
      {"main\\Pak0.pk3"},
      {"main/Pak0.pk3"},
      {"main", "Pak0.pk3::$DATA"},
      {"main", "Pak0.pk?"},
      {"main", "\xffPak0.pk3"},
      {"main", std::string("Pak0.pk3\0x", 10)},
  };
  for (const RelPath& path : bad) {
    std::string shown;
    // The brackets make an empty part show up as "[]" in a failure message.
    for (const std::string& part : path.parts) shown += "[" + part + "]";
    std::uint64_t bytes = 0;
    std::vector<std::string> names;
    EXPECT_FALSE(files_->ExistsAsFile(path)) << shown;
    EXPECT_FALSE(files_->Exists(path)) << shown;
    EXPECT_FALSE(files_->Length(path, bytes)) << shown;
    EXPECT_FALSE(files_->Enumerate(path, ".pk3", names)) << shown;
    EXPECT_FALSE(files_->Copy(path, {"main", "copy.pk3"})) << shown;
    // The bad path is also tried as a copy target and as a rename source, so it is checked on both
    // sides.
    EXPECT_FALSE(files_->Copy({"main", "Pak0.pk3"}, path)) << shown;
    EXPECT_FALSE(files_->Rename(path, {"main", "moved.pk3"})) << shown;
    EXPECT_FALSE(files_->Remove(path)) << shown;
    // An empty full path is how FullPath reports a path it rejects.
    EXPECT_EQ(files_->FullPath(path), "") << shown;
  }
  std::vector<std::string> names;
  EXPECT_FALSE(files_->Enumerate({"..", rootName, "main"}, ".pk3", names));
  // After every refusal the folder and its file are exactly as they were made.
  EXPECT_EQ(NamesIn(root_ + L"\\main"), std::vector<std::string>{"Pak0.pk3"});
  EXPECT_EQ(ReadAll(Main(L"Pak0.pk3")), "pak");
}

// Holds a file open without sharing on a thread of its own, as a scanner would, for a while.
class Holder {
 public:
  // The thread is started, then the constructor waits up to 10 seconds for it to try the open.
  // Once the constructor returns, Held reports the outcome.
  Holder(const std::wstring& full, DWORD milliseconds) : path_(Long(full)), milliseconds_(milliseconds) {
    // A manual-reset event that starts unset; the thread sets it once, after trying the open.
    held_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Holder::Run, this, 0, nullptr);
    WaitForSingleObject(held_, 10000);
  }
  // The destructor waits for the thread, so the hold is over and the handle is closed before the
  // scope that owns the Holder ends.
  ~Holder() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(held_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // opened_ is written before SetEvent and read only after the constructor's wait, so the event
  // orders the two.
  bool Held() const { return opened_; }
  // Compare-exchanging 0 with 0 never changes the value; it only gives an interlocked read of the
  // flag.
  bool Released() const { return InterlockedCompareExchange(&released_, 0, 0) != 0; }

 private:
  static DWORD WINAPI Run(void* self) {
    auto& holder = *static_cast<Holder*>(self);
    // Share mode 0 makes every other open of the file fail for as long as this handle stays open.
    HANDLE file = CreateFileW(holder.path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    holder.opened_ = file != INVALID_HANDLE_VALUE;
    SetEvent(holder.held_);
    if (holder.opened_) {
      Sleep(holder.milliseconds_);
      CloseHandle(file);
    }
    // released_ is set even when the open failed, so the destructor never waits on a hold that
    // never began.
    InterlockedExchange(&holder.released_, 1);
    return 0;
  }

  std::wstring path_;
  DWORD milliseconds_;
  HANDLE held_ = nullptr;
  HANDLE thread_ = nullptr;
  bool opened_ = false;
  // The field is mutable so that the const Released can pass its address to the interlocked call.
  mutable volatile LONG released_ = 0;
};

// A file held for a moment is waited for; one held for long fails the step in bounded time,
// while the hold still lasts, and changes nothing.
TEST_F(WinFs, AFileHeldByAnotherProgramIsWaitedForBriefly) {
  struct Case {
    const char* step;
    DWORD holdMs;
    bool done;
  };
  // Holds of 150 ms end within the file system's wait. Holds of 2500 ms outlast it, and the step
  // must give up.
  const Case cases[] = {
      {"rename", 150, true},   {"remove", 150, true},   {"copy", 150, true},
      {"rename", 2500, false}, {"remove", 2500, false}, {"copy", 2500, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.step) + " held " + std::to_string(c.holdMs) + " ms";
    SCOPED_TRACE(label);
    // main is rebuilt for every case, so the outputs of an earlier case cannot get in the way.
    RemoveTree(root_ + L"\\main");
    MakeFolder(root_ + L"\\main");
    MakeFile(Main(L"Custom.pk3"), "custom");
    bool done = false;
    bool releasedBefore = false;
    {
      Holder holder(Main(L"Custom.pk3"), c.holdMs);
      ASSERT_TRUE(holder.Held());
      const std::string step = c.step;
      if (step == "rename") done = files_->Rename({"main", "Custom.pk3"}, {"main", "Custom.hpa"});
      if (step == "remove") done = files_->Remove({"main", "Custom.pk3"});
      if (step == "copy") done = files_->Copy({"main", "Custom.pk3"}, {"main", "Copy.pk3"});
      // Released is read before the Holder's destructor waits. If it is still false after a failed
      // step, the step gave up while the hold was still in place.
      releasedBefore = holder.Released();
    }
    EXPECT_EQ(done, c.done);
    if (!c.done) {
      EXPECT_EQ(files_->LastFailure().cause, FailureCause::Held);
      EXPECT_FALSE(releasedBefore) << "the step waited the whole hold out";
      // A failed step leaves only the original file behind.
      EXPECT_EQ(NamesIn(root_ + L"\\main"), std::vector<std::string>{"Custom.pk3"});
    }
  }
}

// A copy leaves no temporary file; the first copy into a folder removes what an earlier,
// killed run left there, and nothing else.
TEST_F(WinFs, CopiesLeaveNoTemporaryFileAndRemoveEarlierLeftovers) {
  MakeFolder(Main(L"video"));
  MakeFile(Main(L"video\\KOLVintro.RoQ"), "movie");
  // Only this leftover disappears in the listing below. A name in capitals, one that is not two
  // numbers, one with a further extension, and one in a different folder are all kept.
  MakeFile(Main(L"video\\~kolv2-4242-7.tmp"), "half a movie");
  MakeFile(Main(L"video\\~KOLV2-17-1.TMP"), "not written by the launcher, which writes small letters");
  MakeFile(Main(L"video\\~kolv2-notes.tmp"), "a player's file");
  MakeFile(Main(L"video\\~kolv2-1-2.tmp.bak"), "a player's file");
  MakeFile(Main(L"video\\~kolv2-99-1.tmp"), "another launcher's copy in progress");
  MakeFile(Main(L"~kolv2-5-5.tmp"), "another folder");
  {
    // This temporary name is held without sharing during the copy, so it cannot be removed and
    // stays in the listing; the copy succeeds all the same.
    Holder writing(Main(L"video\\~kolv2-99-1.tmp"), 1000);
    EXPECT_TRUE(files_->Copy({"main", "video", "KOLVintro.RoQ"}, {"main", "video", "intro.RoQ"}));
  }
  // The copy's own temporary file is gone, and so is the one leftover that the cleanup removes.
  EXPECT_EQ(NamesIn(root_ + L"\\main\\video"),
            (std::vector<std::string>{"KOLVintro.RoQ", "intro.RoQ", "~KOLV2-17-1.TMP", "~kolv2-1-2.tmp.bak",
                                      "~kolv2-99-1.tmp", "~kolv2-notes.tmp"}));
  EXPECT_EQ(ReadAll(Main(L"video\\intro.RoQ")), "movie");
  // A second copy into the same folder leaves no temporary file either.
  EXPECT_TRUE(files_->Copy({"main", "video", "intro.RoQ"}, {"main", "video", "intro2.RoQ"}));
  // Refused because KOLVintro.RoQ already exists when case is ignored; its contents are unchanged.
  EXPECT_FALSE(files_->Copy({"main", "video", "intro.RoQ"}, {"main", "video", "KOLVintro.roq"}));
  EXPECT_EQ(ReadAll(Main(L"video\\KOLVintro.RoQ")), "movie");
  EXPECT_EQ(NamesIn(root_ + L"\\main\\video"),
            (std::vector<std::string>{"KOLVintro.RoQ", "intro.RoQ", "intro2.RoQ", "~KOLV2-17-1.TMP",
                                      "~kolv2-1-2.tmp.bak", "~kolv2-99-1.tmp", "~kolv2-notes.tmp"}));
  EXPECT_EQ(NamesIn(root_ + L"\\main"), (std::vector<std::string>{"video\\", "~kolv2-5-5.tmp"}));
}

TEST(WinFsPath, FullPathJoinsTheGameFolderAndNamesWithBackslashes) {
  struct Case {
    const char* root;
    RelPath path;
    const char* full;
  };
  // "C:" and "C:\" both give "C:\mohaa.exe". Forward slashes become backslashes, a trailing
  // separator is dropped, and a network share path keeps its leading double backslash.
  const Case cases[] = {
      {"C:", {"mohaa.exe"}, "C:\\mohaa.exe"},
      {"C:\\", {"mohaa.exe"}, "C:\\mohaa.exe"},
      {"C:\\Program Files\\MOHAA", {"main", "Pak0.pk3"}, "C:\\Program Files\\MOHAA\\main\\Pak0.pk3"},
      {"C:/Games/MOHAA/", {"mohaa.exe"}, "C:\\Games\\MOHAA\\mohaa.exe"},
      {"\\\\server\\share\\MOHAA", {"mohaa.exe"}, "\\\\server\\share\\MOHAA\\mohaa.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeGameFileSystem(c.root)->FullPath(c.path), c.full) << c.root;
  }
}

// Restores the current folder on leaving.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::wstring& folder) {
    wchar_t saved[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, saved);
    saved_.assign(saved, length);
    // Whether the change worked is recorded, so the test can stop early if the folder could not be
    // entered.
    changed_ = SetCurrentDirectoryW(folder.c_str()) != 0;
  }
  // The saved folder is restored even when an assertion leaves the test early.
  ~CurrentFolderScope() { SetCurrentDirectoryW(saved_.c_str()); }
  bool Changed() const { return changed_; }

 private:
  std::wstring saved_;
  bool changed_ = false;
};

TEST_F(WinFs, CurrentDirectoryHasNoTrailingBackslashAndIsUtf8) {
  {
    CurrentFolderScope scope(root_ + L"\\main");
    ASSERT_TRUE(scope.Changed());
    // The reported path has no trailing backslash and is in UTF-8.
    EXPECT_EQ(CurrentDirectory(), Utf8Text(root_) + "\\main");
  }
  CurrentFolderScope scope(L"C:\\");
  ASSERT_TRUE(scope.Changed());
  // A drive's root is reported as "C:", which matches how FullPath joins "C:" and a name.
  EXPECT_EQ(CurrentDirectory(), "C:");
}

// The game folder handed to a launcher started again elsewhere becomes its current folder, a
// drive's root included.
TEST_F(WinFs, EnterFolderMakesTheGameFolderCurrent) {
  CurrentFolderScope scope(L"C:\\windows");
  ASSERT_TRUE(scope.Changed());
  const std::string folders[] = {Utf8Text(root_) + "\\main", "C:"};
  for (const std::string& folder : folders) {
    // "C:" must enter the root of the drive, since the test expects CurrentDirectory to read back
    // exactly "C:".
    ASSERT_TRUE(EnterFolder(folder)) << folder;
    EXPECT_EQ(CurrentDirectory(), folder);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
  }
  // A missing folder and an empty string both fail and leave the current folder where it was.
  EXPECT_FALSE(EnterFolder(Utf8Text(root_) + "\\missing"));
  EXPECT_FALSE(EnterFolder(""));
  EXPECT_EQ(CurrentDirectory(), "C:\\windows");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text that ends in '\n' counts as a line, so a line still being written is left out.
  // "<missing>" yields no lines at all.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The stand-in game beside this test program writes what it was started with to
// stub-game.log in its current folder.
TEST_F(WinFs, StartsTheGameMinimizedWithItsQuotedPathInTheCurrentFolder) {
  // The blank in "Program Files" means the program's path has to be quoted on the command line.
  const std::wstring folder = root_ + L"\\Program Files\\MOHAA";
  MakeFolder(root_ + L"\\Program Files");
  MakeFolder(folder);
  const std::wstring stub = WideText(ExecutableFolder()) + L"\\stubgame.exe";
  // stubgame.exe is copied from this test program's own folder under the game's name; TRUE refuses
  // to overwrite an existing file.
  ASSERT_TRUE(CopyFileW(stub.c_str(), (folder + L"\\mohaa.exe").c_str(), TRUE)) << Utf8Text(stub);

  const std::string program = Utf8Text(folder) + "\\mohaa.exe";
  const std::string arguments = "+set developer 1 +set name \"A B\"";
  {
    CurrentFolderScope scope(folder);
    ASSERT_TRUE(scope.Changed());
    std::string reason;
    // The first string is the program and its arguments joined by a blank. The game is then
    // expected to receive the program's path in quotes.
    EXPECT_TRUE(MakeProcessStarter()->Start({program + " " + arguments, program, arguments}, reason)) << reason;
  }

  const std::wstring log = folder + L"\\stub-game.log";
  std::vector<std::string> lines;
  // The game is polled every 100 ms, up to 200 times, until its four lines are there.
  for (int i = 0; i < 200 && lines.size() < 4; ++i) {  // up to 20 seconds
    Sleep(100);
    lines = Lines(ReadAll(log));
  }
  ASSERT_EQ(lines.size(), 4u) << ReadAll(log);
  EXPECT_EQ(lines[0], "\"" + program + "\" " + arguments);
  // A show state of 2 is SW_SHOWMINIMIZED.
  EXPECT_EQ(lines[1], "show=2");
  EXPECT_EQ(lines[2], "cwd=" + Utf8Text(folder));
  EXPECT_EQ(lines[3], "std=char,char,char");  // NUL
}

// A start that cannot happen returns why, in the system's words with the error number.
TEST_F(WinFs, AStartThatCannotHappenSaysWhy) {
  MakeFile(root_ + L"\\text.exe", "not a program");
  struct Case {
    const wchar_t* name;
    const char* errorNumber;
  };
  // Error 2 is ERROR_FILE_NOT_FOUND and error 193 is ERROR_BAD_EXE_FORMAT.
  for (const Case& c : {Case{L"missing.exe", "(error 2)"}, Case{L"text.exe", "(error 193)"}}) {
    const std::string program = Utf8Text(root_ + L"\\" + c.name);
    SCOPED_TRACE(program);
    std::string reason;
    EXPECT_FALSE(MakeProcessStarter()->Start({program + " ", program, ""}, reason));
    // This length check keeps the substr and index operations below inside the string.
    ASSERT_GT(reason.size(), std::string(c.errorNumber).size() + 1);
    EXPECT_EQ(reason.substr(reason.size() - std::string(c.errorNumber).size()), c.errorNumber) << reason;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    // The character just before " (error N)" must not be a full stop, so the system message's
    // closing period has been dropped.
    EXPECT_NE(reason[reason.size() - std::string(c.errorNumber).size() - 2], '.') << reason;
    // No unfilled "%1" placeholder from the system message may remain.
    EXPECT_EQ(reason.find("%1"), std::string::npos) << reason;
  }
}

// The launcher's standard handles are pipes (a script piped in, a caller reading its output),
// and it holds one more inheritable pipe. The game gets NUL and none of them.
TEST_F(WinFs, TheGameHoldsNoneOfTheLaunchersHandles) {
  const std::wstring stub = WideText(ExecutableFolder()) + L"\\stubgame.exe";
  ASSERT_TRUE(CopyFileW(stub.c_str(), (root_ + L"\\mohaa.exe").c_str(), TRUE)) << Utf8Text(stub);
  // The pipe is inheritable, so only the starter's own choices can keep it out of the game.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
  const HANDLE saved[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                           GetStdHandle(STD_ERROR_HANDLE)};
  SetStdHandle(STD_INPUT_HANDLE, read);
  SetStdHandle(STD_OUTPUT_HANDLE, write);
  SetStdHandle(STD_ERROR_HANDLE, write);
  // The game receives the numeric value of the write end and checks whether that same value names
  // an open handle in its own process.
  SetEnvironmentVariableA("KOLV2_STUB_HANDLE", std::to_string(reinterpret_cast<ULONG_PTR>(write)).c_str());
  const std::string program = Utf8Text(root_) + "\\mohaa.exe";
  std::string reason;
  bool started = false;
  {
    CurrentFolderScope scope(root_);
    // Started from root_, so the game writes its log there.
    started = MakeProcessStarter()->Start({program + " ", program, ""}, reason);
  }
  // The environment and the standard handles are restored before any assertion, so a failure still
  // leaves the process as it was.
  SetEnvironmentVariableA("KOLV2_STUB_HANDLE", nullptr);
  SetStdHandle(STD_INPUT_HANDLE, saved[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, saved[1]);
  SetStdHandle(STD_ERROR_HANDLE, saved[2]);
  CloseHandle(read);
  CloseHandle(write);
  ASSERT_TRUE(started) << reason;

  const std::wstring log = root_ + L"\\stub-game.log";
  std::vector<std::string> lines;
  // The log needs five lines here, because the handle check adds one.
  for (int i = 0; i < 200 && lines.size() < 5; ++i) {  // up to 20 seconds
    Sleep(100);
    lines = Lines(ReadAll(log));
  }
  ASSERT_EQ(lines.size(), 5u) << ReadAll(log);
  EXPECT_EQ(lines[3], "std=char,char,char");
  EXPECT_EQ(lines[4], "handle=closed");
}

// A game folder deeper than 260 characters: process creation takes neither the program nor the
// working folder at that length, so both go by their short names. The game then runs in the
// deep folder by its short name. Wine cannot load a program from such a folder by any name:
// there the start fails, and the launcher lives on. (Handed on as it was, a working folder of
// that length corrupted the heap of Wine's process creation.)
TEST_F(WinFs, StartsTheGameInAFolderDeeperThan260CharactersByItsShortName) {
  std::wstring deep = root_;
  for (int i = 0; i < 5; ++i) {
    deep += L"\\folder" + std::to_wstring(i) + L" " + std::wstring(50, static_cast<wchar_t>(L'a' + i));
    MakeFolder(deep);
  }
  ASSERT_GT(deep.size(), 300u);
  wchar_t shortName[MAX_PATH];
  // The short name is asked for with the extended-length prefix, which the full deep path needs.
  const DWORD shortLength = GetShortPathNameW(Long(deep).c_str(), shortName, MAX_PATH);
  // More than 4 characters, because the first 4 are the "\\?\" prefix that the next line strips.
  ASSERT_GT(shortLength, 4u);
  const std::string shortDeep = Utf8Text(std::wstring(shortName, shortLength).substr(4));
  const std::wstring stub = WideText(ExecutableFolder()) + L"\\stubgame.exe";
  ASSERT_TRUE(CopyFileW(stub.c_str(), Long(deep + L"\\mohaa.exe").c_str(), TRUE)) << Utf8Text(stub);
  // A copy at the root as well serves the first case, a program in a shallow folder run in the
  // deep one.
  ASSERT_TRUE(CopyFileW(stub.c_str(), Long(root_ + L"\\mohaa.exe").c_str(), TRUE)) << Utf8Text(stub);

  struct Case {
    std::string program;
    bool mayFail;  // Wine cannot load a program from a folder this deep
  };
  const Case cases[] = {
      {Utf8Text(root_) + "\\mohaa.exe", false},
      {Utf8Text(deep) + "\\mohaa.exe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Both cases run in the deep folder, so its log is deleted to keep one case's lines out of the
    // next.
    DeleteFileW(Long(deep + L"\\stub-game.log").c_str());
    bool started = false;
    std::string reason;
    {
      CurrentFolderScope scope(Long(deep));
      ASSERT_TRUE(scope.Changed());
      started = MakeProcessStarter()->Start({c.program + " +set a 1", c.program, "+set a 1"}, reason);
    }
    // Where the deep program cannot be started, the failure is reported as a note and the test
    // goes on.
    if (!started && c.mayFail) {
      std::printf("note: %u characters deep, the game could not be started: %s\n", static_cast<unsigned>(deep.size()),
                  reason.c_str());
      continue;
    }
    ASSERT_TRUE(started) << reason;
    std::vector<std::string> lines;
    // The game is polled every 100 ms, up to 100 times, for its first three lines.
    for (int i = 0; i < 100 && lines.size() < 3; ++i) {  // up to 10 seconds
      Sleep(100);
      lines = Lines(ReadAll(deep + L"\\stub-game.log"));
    }
    if (lines.empty() && c.mayFail) {
      std::printf("note: %u characters deep, the game could not be started\n", static_cast<unsigned>(deep.size()));
      continue;
    }
    ASSERT_GE(lines.size(), 3u);  // the command line, the show state, the folder, maybe more
    EXPECT_EQ(lines[0], "\"" + c.program + "\" +set a 1");
    EXPECT_EQ(lines[1], "show=2");
    // The game's working folder is the short form of the deep path.
    EXPECT_EQ(lines[2], "cwd=" + shortDeep);
  }
}

}  // namespace
}  // namespace kolv2
