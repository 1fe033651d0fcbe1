#include "app/export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/command_loop.h"
#include "files/design_file.h"
#include "platform/dos_files.h"
#include "platform/headless_monitor.h"
#include "writers/ansi_utf8.h"
#include "writers/picture.h"
#include "writers/save_menu.h"

namespace velm {

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kEnter = 13, kSpace = 32;
constexpr std::uint8_t kLoadKey = 'L', kSaveKey = 'S';
// Where the design is put for the L command, inside the private folder; the writers write
// beside it, into the folder itself, so their file is the only one there.
constexpr std::string_view kLoadFolder = "IN";
constexpr std::string_view kLoadName = "IN/DESIGN";

// A writer's question and the option that answers it. A question not listed is answered yes,
// as every question is unless an option turns it off.
struct Question {
  std::string_view text;
  bool ExportRequest::*answer;
};
constexpr Question kQuestions[] = {
    {"Do you want color?", &ExportRequest::colour},
    {"Do you want fast screens?", &ExportRequest::fast_screens},
    {"Do you want a Clear Screen at the beginning?", &ExportRequest::clear_screen},
};
constexpr std::string_view kYesNoMark = "(Y/N)";

// The editor's monitor for an export: keys come from what the export types, a yes/no question
// on the MessageLine is answered from the options, and a wait for anything else ends the run
// (KeyScriptExhausted) instead of hanging. While the editor starts, any wait (a title screen)
// is given a blank.
class ExportMonitor : public HeadlessMonitor {
 public:
  explicit ExportMonitor(const ExportRequest& request) : request_(request) {}

  void Type(std::string_view bytes) {
    std::string script;
    for (const char c : bytes) script += "{#" + std::to_string(static_cast<std::uint8_t>(c)) + "}";
    AddKeys(script);
  }
  void SetStarting(bool starting) { starting_ = starting; }

  void Present(const ScreenMemory& screen, const CursorView& cursor) override {
    HeadlessMonitor::Present(screen, cursor);
    message_.clear();
    for (int col = 1; col <= kScreenColumns; ++col) message_.push_back(static_cast<char>(screen.At(col, 1).ch));
    while (!message_.empty() && message_.back() == ' ') message_.pop_back();
    if (messages_.empty() || messages_.back() != message_) messages_.push_back(message_);
  }

  KeyEvent WaitKey() override {
    if (KeysLeft() > 0) return HeadlessMonitor::WaitKey();
    if (starting_) return KeyEvent{kSpace};
    if (message_.find(kYesNoMark) != std::string::npos) return KeyEvent{Answer() ? std::uint8_t{'Y'} : std::uint8_t{'N'}};
    throw KeyScriptExhausted();
  }

  const std::string& Message() const { return message_; }
  std::size_t MessagesShown() const { return messages_.size(); }
  // The last MessageLine text shown since `since` (a MessagesShown() count) that tells the
  // user something: not a prompt, the menu, a question or the "Write"/"Creating" notes.
  std::optional<std::string> LastReportSince(std::size_t since) const {
    for (std::size_t i = messages_.size(); i > since; --i) {
      const std::string& text = messages_[i - 1];
      const bool routine = text.empty() || text.starts_with("Program name") ||
                           text.find("(P/B/D/E/I/L/M/C/A)?") != std::string::npos ||
                           text.find(kYesNoMark) != std::string::npos || text.starts_with("Write ") ||
                           text.starts_with("Creating ");
      if (!routine) return text;
    }
    return std::nullopt;
  }

 private:
  bool Answer() const {
    for (const Question& question : kQuestions)
      if (message_.find(question.text) != std::string::npos) return request_.*question.answer;
    return true;
  }

  const ExportRequest& request_;
  bool starting_ = false;
  std::string message_;                // row 1 as last shown
  std::vector<std::string> messages_;  // every row 1 shown, in order
};

// A private folder, the current folder while it lives; the old one comes back and the folder
// goes when it ends.
class Workspace {
 public:
  Workspace() {
    old_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "velmscreen-export-XXXXXX").string();
    if (ec) pattern = "/tmp/velmscreen-export-XXXXXX";
    if (old_ < 0 || ::mkdtemp(pattern.data()) == nullptr) {
      error_ = std::strerror(errno);
      return;
    }
    // Absolute, as it is used from inside itself (a TMPDIR may be relative).
    path_ = fs::absolute(pattern, ec).string();
    if (ec) path_ = pattern;
    if (::chdir(path_.c_str()) != 0) error_ = std::strerror(errno);
  }
  ~Workspace() {
    if (old_ >= 0) {
      if (::fchdir(old_) != 0) {
        // Nothing more to do: the export is over either way.
      }
      ::close(old_);
    }
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The regular files of the folder itself (not of the load folder).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec))
      if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  int old_ = -1;
  std::string path_;
  std::string error_;
};

// The name typed at the Save menu for a design file: its own name without the last
// extension (DEMO.VSD gives DEMO).
std::string ProgramNameFor(const std::string& design_path) {
  const std::string base = fs::path(design_path).filename().string();
  const std::size_t dot = base.rfind('.');
  return UpperStr(dot == std::string::npos || dot == 0 ? base : base.substr(0, dot));
}

// Why the Save menu's prompt would not take `name` as it stands, if so. A backslash is a
// folder to the writers, so the file would land outside the private folder (beside it, or
// further up); a control character is an editing key to the prompt (Enter, Backspace, Esc)
// or is dropped, so the program would get another name than the design's.
std::optional<std::string> NameThePromptWouldChange(std::string_view name) {
  for (const char c : name) {
    if (c == '\\') return "a backslash in its name would make the Save menu write into another folder";
    if (static_cast<unsigned char>(c) < 32) return "a control character in its name cannot be typed at the Save menu";
  }
  return std::nullopt;
}

ExportResult Failure(std::string error) {
  ExportResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

const std::vector<ExportFormat>& ExportFormats() {
  using Finish = ExportFormat::Finish;
  static const std::vector<ExportFormat> formats = {
      {"pascal", 'P', Finish::AsWritten, "Turbo Pascal program (.PAS)"},
      {"basic", 'B', Finish::AsWritten, "BASICA program (.BAS)"},
      {"c", 'C', Finish::AsWritten, "C program (.C)"},
      {"asm", 'M', Finish::AsWritten, "8086 assembler program (.ASM)"},
      {"dbase", 'D', Finish::AsWritten, "dBASE III Plus program (.PRG)"},
      {"prolog", 'L', Finish::AsWritten, "Turbo Prolog program (.PRO)"},
      {"ansi", 'E', Finish::AsWritten, "ANSI screen file, code page 437 (.ANS)"},
      {"ascii", 'A', Finish::AsWritten, "plain text file (.ASC)"},
      {"ansi-utf8", 'E', Finish::Utf8, "ANSI screen file, characters in UTF-8 (.ANS)"},
      {"png", 0, Finish::Picture, "picture in the PC's 8 x 16 font and colours (.PNG)"},
  };
  return formats;
}

const ExportFormat* FindExportFormat(std::string_view name) {
  for (const ExportFormat& format : ExportFormats())
    if (format.name == name) return &format;
  return nullptr;
}

ExportResult ExportDesign(const ExportRequest& request) {
  const ExportFormat* format = FindExportFormat(request.format);
  if (format == nullptr) return Failure("unknown format '" + request.format + "'");

  FileError file_error;
  // No more than L would take, so a pipe or a device that never ends (/dev/zero) stops too.
  std::string bytes;
  const bool read_whole = ReadHostFileInPieces(
      request.design_path,
      [&](std::string_view piece) {
        bytes.append(piece);
        return bytes.size() <= kMaxDesignFileBytes;
      },
      &file_error);
  if (!read_whole) return Failure("cannot read " + request.design_path + ": " + file_error.reason);
  if (bytes.size() > kMaxDesignFileBytes) return Failure(request.design_path + ": too large for a design file");
  // The reader's own verdict, before anything runs, so a refusal names the user's file.
  const DesignFileRead read = ReadDesignFile(bytes);
  if (!read.ok) return Failure(request.design_path + ": " + read.reason);

  const std::string program_name = ProgramNameFor(request.design_path);
  if (const auto why = NameThePromptWouldChange(program_name))
    return Failure("cannot export " + request.design_path + ": " + *why + "; rename the file");

  Workspace workspace;
  if (!workspace.Ready()) return Failure("cannot make a temporary folder: " + workspace.Error());
  std::error_code ec;
  fs::create_directory(std::string(kLoadFolder), ec);
  if (ec || !WriteHostFile(std::string(kLoadName) + std::string(kDesignExtension), bytes, &file_error))
    return Failure("cannot use a temporary folder: " + (ec ? ec.message() : file_error.reason));

  ExportMonitor monitor(request);
  ScreenMemory screen;
  Console console(screen, monitor);
  Editor ed{Design{}, EditorState{}, console};
  ExportResult result;
  std::size_t saving_from = 0;
  try {
    monitor.SetStarting(true);
    StartEditor(ed, {});
    monitor.SetStarting(false);

    monitor.Type(std::string(1, static_cast<char>(kLoadKey)) + std::string(kLoadName) +
                 static_cast<char>(kEnter));
    RunCommandPass(ed);

    if (format->finish == ExportFormat::Finish::Picture) {
      const Picture picture = RenderPicture(PictureCells(ed.design, request.first_row, request.last_row));
      if (!picture.ok) return Failure("cannot draw the picture: " + picture.error);
      EditorState naming;
      naming.ProgramName = program_name;
      result.ok = true;
      result.bytes = picture.png;
      result.file_name = FileNameWithDefault(naming, ".PNG");
      return result;
    }

    saving_from = monitor.MessagesShown();
    monitor.Type(std::string(1, static_cast<char>(kSaveKey)) + program_name +
                 static_cast<char>(kEnter) + static_cast<char>(format->menu_key));
    RunCommandPass(ed);
  } catch (const KeyScriptExhausted&) {
    return Failure("the " + std::string(format->name) + " export stopped at \"" + monitor.Message() +
                   "\", which it has no answer for");
  }

  const std::vector<std::string> files = workspace.Files();
  if (files.empty()) {
    // The writer's own report (a file it could not write, a name it refused), or nothing.
    if (const auto report = monitor.LastReportSince(saving_from)) return Failure(*report);
    return Failure("the " + std::string(format->name) + " writer wrote no file");
  }
  if (files.size() > 1) return Failure("the " + std::string(format->name) + " writer wrote more than one file");
  const std::optional<std::string> output = ReadHostFile(files.front(), &file_error);
  if (!output) return Failure("cannot read back " + files.front() + ": " + file_error.reason);
  result.ok = true;
  result.file_name = files.front();
  // The UTF-8 file is built from the design itself: the Save menu's code page 437 file has
  // blanks where UTF-8 can show the cell's own glyph.
  result.bytes = format->finish == ExportFormat::Finish::Utf8
                     ? BuildAnsiUtf8File(ed.design, request.clear_screen).bytes
                     : *output;
  return result;
}

int RunExport(const ExportRequest& request, std::FILE* out, std::FILE* err) {
  const ExportResult result = ExportDesign(request);
  if (!result.ok) {
    std::fprintf(err, "velmscreen: %s\n", result.error.c_str());
    return 1;
  }
  if (request.output == "-") {
    const bool written = std::fwrite(result.bytes.data(), 1, result.bytes.size(), out) == result.bytes.size() &&
                         std::fflush(out) == 0;
    if (!written) {
      std::fprintf(err, "velmscreen: cannot write standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  const std::string path = request.output.empty()
                               ? (fs::path(request.design_path).parent_path() / result.file_name).string()
                               : request.output;
  // As in the Save menu, no output takes the place of a design file.
  if (IsDesignFileName(path)) {
    std::fprintf(err, "velmscreen: cannot write %s: a design file is not replaced by an export\n",
                 path.c_str());
    return 1;
  }
  FileError error;
  if (!WriteHostFile(path, result.bytes, &error, RefuseDesignFile)) {
    std::fprintf(err, "velmscreen: cannot write %s: %s\n", path.c_str(), error.reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace velm
