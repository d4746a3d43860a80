// A file that changes while a view shows it: cut under the mapped view (as
// a share that drops or a removable disk does), appended to, truncated,
// replaced and deleted. The view lives on, shows what the file holds now
// and tells the user.
#include "plugin_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "View.h"
#include "case_name.h"
#include "unix_run.h"

using namespace pelltest::plugin;

namespace {

const wchar_t kCut[] = L"The file changed: shown up to where it could be read";
const wchar_t kTruncated[] = L"The file was truncated: shown again";
const wchar_t kReplaced[] = L"The file was replaced: shown again";
const wchar_t kDeleted[] = L"The file was deleted: shown as it was";

// The status line's word for the user, read from the view's state in this
// process.
const pell::viewer::View* ViewIn(HWND w);
std::wstring NoticeOf(HWND w) {
  const pell::viewer::View* v = ViewIn(w);
  return v ? v->notice : L"(no view)";
}

// Text as a copy gives it: line ends as CR LF.
std::wstring AsCopied(const std::string& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += L'\r';
    out += wchar_t(static_cast<unsigned char>(s[i]));
  }
  return out;
}

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

const pell::viewer::View* ViewIn(HWND w) {
  return reinterpret_cast<const pell::viewer::View*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

// The bytes the view's document holds.
std::string ShownBytes(HWND w) {
  const pell::viewer::View* v = ViewIn(w);
  return v ? std::string(reinterpret_cast<const char*>(v->file.bytes), v->file.size) : "(no view)";
}

int LinesIn(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) n += s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
  return n + (!s.empty() && s.back() != '\n' && s.back() != '\r');
}

std::wstring CopiedAll(HWND w) {
  ThePlugin().command(w, lc_selectall, 0);
  return Copied(w);
}

// A file changed past the checks that keep a process from cutting,
// replacing or deleting a file another has mapped, as a file server or
// another machine does: by the system's own commands under Wine. `script`
// names the files as $1, $2...
bool FromOutside(const std::string& folder, const std::string& script, const std::vector<std::string>& files) {
  std::string args;
  for (const std::string& f : files) {
    std::string unix = pelltest::UnixPath(f);
    if (unix.empty()) return false;
    args += " '" + unix + "'";
  }
  auto run = pelltest::RunUnix(folder, "set --" + args + "\n" + script);
  return run && run->code == 0;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

void Append(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr));
  CloseHandle(h);
}

// A file larger than a small one read whole: mapped, and indexed beyond
// what the open does.
const std::string& Mapped() {
  static const std::string text = Lines(200000);
  return text;
}
constexpr size_t kCutTo = 300001;  // mid-page and mid-line

// What reads the bytes first once the file was cut, with no message of the
// view's in between; the view was at the end.
struct CutCase {
  const char* name;
  std::function<void(HWND)> read;
};

class FileCut : public ViewerPlugin, public ::testing::WithParamInterface<CutCase> {};

TEST_P(FileCut, ShowsWhatCanStillBeReadAndSaysSo) {
  HWND w = Load(Write("cut.txt", Mapped()));
  ASSERT_NE(w, nullptr);
  Key(w, VK_END, true);
  std::string cut = "truncate -s ";
  cut += std::to_string(kCutTo) + " \"$1\"";
  ASSERT_TRUE(FromOutside(dir_, cut, {dir_ + "cut.txt"})) << "the file was not cut";
  // It may still read what the system had read ahead; then the copy
  // meets the cut.
  GetParam().read(w);
  ASSERT_TRUE(IsWindow(w));
  EXPECT_TRUE(CopiedAll(w) == AsCopied(Mapped().substr(0, kCutTo))) << "not the part before the cut";
  EXPECT_EQ(NoticeOf(w), kCut);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(L"line 100000"), lcs_findfirst), LISTPLUGIN_ERROR);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(L"line 20000"), lcs_findfirst), LISTPLUGIN_OK);
}

INSTANTIATE_TEST_SUITE_P(Reads, FileCut,
                         ::testing::Values(CutCase{"Paint",
                                                   [](HWND w) {
                                                     Key(w, VK_PRIOR);
                                                     RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                                   }},
                                           CutCase{"CopyAll",
                                                   [](HWND w) {
                                                     EXPECT_TRUE(CopiedAll(w) == AsCopied(Mapped().substr(0, kCutTo)));
                                                   }},
                                           CutCase{"SearchBackwards",
                                                   [](HWND w) {
                                                     EXPECT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(L"line"),
                                                                                   lcs_findfirst | lcs_backwards),
                                                               LISTPLUGIN_OK);
                                                   }},
                                           CutCase{"KeysToBothEnds",
                                                   [](HWND w) {
                                                     Key(w, VK_HOME, true);
                                                     Key(w, VK_END, true);
                                                   }},
                                           CutCase{"HexRows",
                                                   [](HWND w) {
                                                     Key(w, 'H');  // to hex, and back
                                                     RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                                     Key(w, VK_END, true);
                                                     Key(w, 'H');
                                                   }}),
                         pelltest::CaseName());

// The file changes between two looks of the view's timer.
struct ChangeCase {
  const char* name;
  bool mapped;  // larger than a file read whole
  std::function<bool(const std::string& path, const std::string& text)> change;
  std::function<std::string(const std::string& text)> shows;
  const wchar_t* notice;
  bool followsEnd;               // a view at the end stays there
  const char* before = nullptr;  // appended and shown first
};

const ChangeCase kChanges[] = {
    {"AppendedToMapped", true,
     [](const std::string& p, const std::string&) {
       Append(p, Lines(3000));
       return true;
     },
     [](const std::string& t) { return t + Lines(3000); }, L"", true},
    {"AppendedToSmall", false,
     [](const std::string& p, const std::string&) {
       Append(p, "more\nand the end");
       return true;
     },
     [](const std::string& t) { return t + "more\nand the end"; }, L"", true},
    {"CrLfCompleted", false,
     [](const std::string& p, const std::string&) {
       std::string rest = "\n";
       rest += Lines(5);
       Append(p, rest);
       return true;
     },
     [](const std::string& t) { return t + "no end\r\n" + Lines(5); }, L"", true, "no end\r"},
    {"TruncatedMapped", true,
     [](const std::string& p, const std::string&) { return FromOutside(FolderOf(p), "truncate -s 70001 \"$1\"", {p}); },
     [](const std::string& t) { return t.substr(0, 70001); }, kTruncated, false},
    {"TruncatedSmall", false,
     [](const std::string& p, const std::string&) {
       HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
       LARGE_INTEGER at{};
       at.QuadPart = 1000;
       bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
       CloseHandle(h);
       return ok;
     },
     [](const std::string& t) { return t.substr(0, 1000); }, kTruncated, false},
    {"ReplacedByRename", true,
     [](const std::string& p, const std::string&) {
       std::string other = p + ".new";
       HANDLE h = CreateFileA(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
       DWORD put = 0;
       bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, "another\nfile\n", 13, &put, nullptr);
       CloseHandle(h);
       return ok && FromOutside(FolderOf(p), "mv -f \"$1\" \"$2\"", {other, p});
     },
     [](const std::string&) { return std::string("another\nfile\n"); }, kReplaced, false},
    {"RewrittenLonger", false,
     [](const std::string& p, const std::string& t) {
       std::string longer = "X" + t + t;
       HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
       DWORD put = 0;
       bool ok = WriteFile(h, longer.data(), DWORD(longer.size()), &put, nullptr);
       CloseHandle(h);
       return ok;
     },
     [](const std::string& t) { return "X" + t + t; }, kReplaced, false},
    {"Deleted", true,
     [](const std::string& p, const std::string&) { return FromOutside(FolderOf(p), "rm \"$1\"", {p}); },
     [](const std::string& t) { return t; }, kDeleted, false},
};

class FileChange : public ViewerPlugin, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FileChange, IsShownOnTheNextLook) {
  const ChangeCase& c = GetParam();
  const std::string text = c.mapped ? Lines(20000) : Lines(2000);
  std::string path = Write("followed.txt", text);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  if (c.followsEnd) Key(w, VK_END, true);
  if (c.before) {
    Append(path, c.before);
    ASSERT_TRUE(PumpUntil([&] { return ShownBytes(w) == text + c.before; })) << "the first growth not shown";
  }
  ASSERT_TRUE(c.change(path, text)) << "the file did not change";

  const std::string want = c.shows(text);
  EXPECT_TRUE(PumpUntil([&] { return NoticeOf(w) == c.notice && ShownBytes(w) == want; }))
      << "shows " << ShownBytes(w).size() << " of " << want.size() << " bytes; notice: " << Narrow(NoticeOf(w));
  // Every line of it, found by the index.
  ThePlugin().command(w, lc_selectall, 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, LinesIn(want));
  if (c.followsEnd) {
    SCROLLINFO bar = Bar(w, SB_VERT);
    EXPECT_EQ(bar.nPos, LastPageStart(bar)) << "the view left the end";
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, FileChange, ::testing::ValuesIn(kChanges), pelltest::CaseName());

}  // namespace
