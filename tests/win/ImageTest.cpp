// The program and its hooks library as built: marked to run from swap, with a true checksum, and
// importing only DLLs that the loader never looks for beside the program.
#include <gtest/gtest.h>
#include <windows.h>
#include <imagehlp.h>

#include <set>
#include <string>

#include "WinTestSupport.h"

namespace wrenfold {
namespace {

using wintest::BinFolder;

const char* const kImages[] = {"wrenfold.exe", "wfnhooks.dll"};

TEST(Images, RunFromSwapWithATrueChecksum) {
  constexpr WORD kRunFromSwap = IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP | IMAGE_FILE_NET_RUN_FROM_SWAP;
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    const std::string path = BinFolder() + name;
    LOADED_IMAGE image{};
    ASSERT_TRUE(::MapAndLoad(path.c_str(), nullptr, &image, FALSE, TRUE));
    const WORD characteristics = image.FileHeader->FileHeader.Characteristics;
    const DWORD inHeader = image.FileHeader->OptionalHeader.CheckSum;
    ::UnMapAndLoad(&image);
    EXPECT_EQ(characteristics & kRunFromSwap, kRunFromSwap);

    DWORD stored = 0;
    DWORD computed = 0;
    ASSERT_EQ(::MapFileAndCheckSumA(path.c_str(), &stored, &computed), static_cast<DWORD>(CHECKSUM_SUCCESS));
    EXPECT_EQ(stored, inHeader);
    if (stored != 0) {
      EXPECT_EQ(stored, computed) << "the header's checksum is not the file's";
    }
  }
}

// A DLL that is not one of the system's known DLLs is looked for in the program's folder first,
// before the program runs a line: anybody who can write there could run code in it. Such DLLs are
// loaded by full path at run time instead (version.dll).
TEST(Images, ImportOnlyKnownDlls) {
  // Known DLLs on every Windows the program runs on (HKLM\...\Session Manager\KnownDLLs).
  const std::set<std::string> known = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                                       "ole32.dll",    "shell32.dll", "user32.dll"};
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    const std::string path = BinFolder() + name;
    LOADED_IMAGE image{};
    ASSERT_TRUE(::MapAndLoad(path.c_str(), nullptr, &image, FALSE, TRUE));
    ULONG size = 0;
    auto* entry = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        ::ImageDirectoryEntryToData(image.MappedAddress, FALSE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    ASSERT_NE(entry, nullptr);
    int imports = 0;
    for (; entry->Name != 0; ++entry, ++imports) {
      const auto* dll =
          static_cast<const char*>(::ImageRvaToVa(image.FileHeader, image.MappedAddress, entry->Name, nullptr));
      ASSERT_NE(dll, nullptr);
      std::string lower(dll);
      ::CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
      EXPECT_TRUE(known.contains(lower)) << dll << " is imported and not a known DLL";
    }
    EXPECT_GT(imports, 0);
    ::UnMapAndLoad(&image);
  }
}

}  // namespace
}  // namespace wrenfold
