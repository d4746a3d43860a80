// The resources of what ships, read as Windows reads them: the version of
// both binaries, the exe's manifest and its icon's sizes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring BesideTest(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

// The name does double duty: it becomes the suffix of the test's name, and its first letter picks
// the expected OriginalFilename.
struct Binary {
  const char* name;
  const wchar_t* file;
  DWORD fileType;
  const char* description;
};

class VersionOf : public ::testing::TestWithParam<Binary> {};

// Looks up one string in the table for language 0409 and code page 04B0. The pointer returned lies
// inside block, so the text is copied out; size counts the closing NUL, hence the - 1. A missing
// key gives "(none)", which then shows in the failure message.
std::string Value(std::vector<char>& block, const char* key) {
  char* text = nullptr;
  UINT size = 0;
  std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &size) || size == 0) return "(none)";
  return std::string(text, size - 1);
}

TEST_P(VersionOf, SaysTheProjectsVersionAndItsMakers) {
  const Binary& b = GetParam();
  std::wstring path = BesideTest(b.file);
  DWORD ignored = 0, size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  // The root block holds the fixed numbers. The pointer leads into block, so it is valid only as
  // long as block is.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  // Major sits in the high word and minor in the low one: 2.5 would be 0x00020005. On the next
  // line the patch takes the high word, which leaves the fourth part 0.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(PELL_VERSION_MAJOR << 16 | PELL_VERSION_MINOR));
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD(PELL_VERSION_PATCH << 16));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, b.fileType);
  EXPECT_EQ(Value(block, "FileVersion"), PELL_VERSION_TEXT);
  EXPECT_EQ(Value(block, "ProductVersion"), PELL_VERSION_TEXT);
  EXPECT_EQ(Value(block, "ProductName"), "PellLoader");
  EXPECT_EQ(Value(block, "FileDescription"), b.description);
  EXPECT_EQ(Value(block, "CompanyName"), "The PellLoader developers");
  EXPECT_EQ(Value(block, "LegalCopyright"), "Copyright (c) 2026 The PellLoader developers");
  EXPECT_EQ(Value(block, "OriginalFilename"), b.name[0] == 'E' ? "PellLoader.exe" : "Pell2.wlx");
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionOf,
                         ::testing::Values(Binary{"Exe", L"PellLoader.exe", VFT_APP, "PellLoader lister plug-in host"},
                                           Binary{"Viewer", L"Pell2.wlx", VFT_DLL, "PellLoader text viewer plug-in"}),
                         [](const ::testing::TestParamInfo<Binary>& info) { return std::string(info.param.name); });

class ExeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the exe runs no code and loads none of its imports, yet the resource
    // functions accept the handle.
    exe_ = LoadLibraryExW(BesideTest(L"PellLoader.exe").c_str(), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe_, nullptr);
  }
  // TearDown runs even when the assertion in SetUp fails, so the handle can be null here.
  void TearDown() override {
    if (exe_) FreeLibrary(exe_);
  }
  // Copies the bytes out of the mapped module. A resource that is absent or cannot be loaded gives
  // an empty string, which the tests check before they parse.
  std::string Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(exe_, name, type);
    if (!found) return {};
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(exe_, found)));
    return bytes ? std::string(bytes, SizeofResource(exe_, found)) : std::string();
  }
  HMODULE exe_ = nullptr;
};

TEST_F(ExeResources, TheManifestDeclaresDpiAwarenessTheSystemsAndTheCommonControls) {
  // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for a program's manifest.
  std::string manifest = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  const std::string expected[] = {
      std::string("name=\"PellLoader\" version=\"") + PELL_VERSION_TEXT + ".0\"",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      // Per monitor, version 2 where the system has it; the older key for the others.
      ">PerMonitorV2,PerMonitor</dpiAwareness>",
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">",
      // Windows 7, 8, 8.1, 10 and 11.
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
  };
  // The parts are matched as plain text, so attribute order and spacing in the manifest count.
  for (const std::string& part : expected) EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

#pragma pack(push, 2)
// One entry of an icon group as stored in the binary, 14 bytes long. Without the packing of 2 the
// compiler would pad it to 16, and both the size check and the offsets of later entries would be
// wrong.
struct IconDirEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ExeResources, TheIconHasItsFourSizesAndEachLoads) {
  std::string group = Resource(MAKEINTRESOURCEW(14), L"MAINICON");
  ASSERT_GE(group.size(), 6u) << "no icon group";
  // The group opens with three WORDs, the third being the count of entries. Four entries make 6 +
  // 4 * 14 = 62 bytes.
  WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconDirEntry e;
    memcpy(&e, group.data() + 6 + i * sizeof e, sizeof e);
    // The width is a single byte, so 256 does not fit and is stored as 0.
    int size = e.width == 0 ? 256 : e.width;
    sizes.push_back(size);
    std::string image = Resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(e.id));
    ASSERT_EQ(image.size(), e.bytes) << size << " px";
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()), DWORD(image.size()), TRUE, 0x00030000,
                                          size, size, 0);
    EXPECT_NE(icon, nullptr) << "the " << size << " px image does not load";
    if (icon) {
      ICONINFO info{};
      // GetIconInfo hands over new bitmaps that the caller must delete, apart from the icon
      // itself. A monochrome icon has no colour bitmap, so the mask is measured instead.
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP bm{};
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, size);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
      DestroyIcon(icon);
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

}  // namespace
