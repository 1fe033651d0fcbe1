#include "app/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "files/ansi_import.h"
#include "files/ascii_import.h"
#include "files/design_file.h"
#include "platform/dos_files.h"
#include "writers/save_menu.h"
#include "writers/writer_table.h"

namespace velm {

namespace {

namespace fs = std::filesystem;

// The name typed at the Save menu for a design file: its own name without the last
// extension (DEMO.VSD gives DEMO), in code page 437 as the editor has it (résumé.vsd gives
// RéSUMé, é as 130); nothing when the name holds a character code page 437 lacks.
std::optional<std::string> ProgramNameFor(const std::string& design_path) {
  const std::string base = fs::path(design_path).filename().string();
  const std::size_t dot = base.rfind('.');
  const auto typed = DosSpelling(dot == std::string::npos || dot == 0 ? base : base.substr(0, dot));
  if (!typed) return std::nullopt;
  return UpperStr(*typed);
}

// Why the Save menu's prompt would not take `name` as it stands, if so: the export writes
// what the editor writes for a design saved under its own name, and no such name can be
// typed. A backslash is a folder to the writers, so the editor's file would land in another
// folder; a control character is an editing key to the prompt (Enter, Backspace, Esc) or is
// dropped, so the program would get another name than the design's.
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

bool HasExtension(const std::string& path, std::string_view extension) {
  return UpperStr(fs::path(path).extension().string()) == extension;
}

bool IsAnsiScreenPath(const std::string& path) { return IsAnsiScreenName(fs::path(path).filename().string()); }
bool IsTextPath(const std::string& path) { return HasExtension(path, ".ASC") || HasExtension(path, ".TXT"); }

// The design file's or picture's bytes, no more than L would take (with L's reason), so a
// pipe or a device that never ends (/dev/zero) stops too.
std::optional<std::string> ReadDesignBytes(const std::string& path, std::string& error) {
  std::string bytes;
  FileError file_error;
  const bool read_whole = ReadHostFileInPieces(
      path,
      [&](std::string_view piece) {
        bytes.append(piece);
        return bytes.size() <= kMaxDesignFileBytes;
      },
      &file_error);
  if (!read_whole) {
    error = "cannot read " + path + ": " + file_error.reason;
    return std::nullopt;
  }
  if (bytes.size() > kMaxDesignFileBytes) {
    error = path + (IsAnsiScreenPath(path) ? ": too large for an ANSI screen"
                    : IsTextPath(path)      ? ": over 16 MB from a pipe or a device"
                                            : ": too large for a design file");
    return std::nullopt;
  }
  return bytes;
}

// What the export starts from, the file read as the editor takes it: a text file (".ASC" or
// ".TXT") as A lays it over a fresh design (a regular file read as A reads it, of any size;
// from a pipe or a device no more than a design file may hold, since such a one may never
// end), an ANSI screen (a name holding ".ANS", as L tells one) as L imports it, any other
// file as a design file (the line form or JSON).
std::optional<Design> DesignFromFile(const std::string& path, std::string& error) {
  std::error_code not_regular;
  if (IsTextPath(path) && fs::is_regular_file(path, not_regular)) {
    FileError file_error;
    const std::optional<AsciiText> text = ReadAsciiFile(path, file_error);
    if (!text) {
      error = "cannot read " + path + ": " + file_error.reason;
      return std::nullopt;
    }
    return AsciiTextDesign(*text);
  }
  const std::optional<std::string> bytes = ReadDesignBytes(path, error);
  if (!bytes) return std::nullopt;
  if (IsAnsiScreenPath(path)) return AnsiScreenDesign(*bytes);
  if (IsTextPath(path)) return AsciiTextDesign(ReadAsciiText(*bytes));
  DesignFileRead read = ReadDesignFile(*bytes);
  if (!read.ok) {
    error = path + ": " + read.reason;
    return std::nullopt;
  }
  return std::move(read.loaded.design);
}

WriterAnswers AnswersFor(const WriterRow& row, const ExportRequest& request) {
  WriterAnswers answers;
  for (const WriterQuestion& question : row.questions) {
    const bool declined = std::find(request.declined.begin(), request.declined.end(),
                                    question.option) != request.declined.end();
    answers.Set(question, !declined);
  }
  return answers;
}

// Whether the path names a terminal (/dev/tty, a pseudo-terminal): only a character device
// is opened to ask, without waiting and without making it the controlling terminal.
bool IsTerminal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

// Says so and gives true when the output, bound for a terminal, holds controls it would act
// on (a crafted design could otherwise type into it or set its clipboard).
bool RefusedForTerminal(const ExportRequest& request, const ExportResult& result, const std::string& where,
                        std::FILE* err) {
  if (!HoldsTerminalControls(result.bytes, result.for_terminal)) return false;
  std::fprintf(err,
               "velmscreen: not written to %s, a terminal: the %s output holds control bytes a "
               "terminal acts on; write it to a file with -o FILE (or through a pipe)\n",
               where.c_str(), request.format.c_str());
  return true;
}

}  // namespace

bool HoldsTerminalControls(std::string_view bytes, bool own_sequences) {
  constexpr unsigned char kEsc = 27, kDel = 127;
  auto at = [&](std::size_t i) -> unsigned char {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  auto continuation = [&](std::size_t i) { return (at(i) & 0xC0) == 0x80 && i < bytes.size(); };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = at(i);
    if (b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b < kDel)) {
      ++i;
    } else if (b == kEsc && own_sequences && at(i + 1) == '[') {
      i += 2;
      while (i < bytes.size() && at(i) >= 0x20 && at(i) <= 0x3F) ++i;  // parameters, intermediates
      if (at(i) < 0x40 || at(i) > 0x7E) return true;                   // no final byte
      ++i;
    } else if (b >= 0xC2 && b <= 0xF4) {
      // A UTF-8 character is shown unless it is a C1 control; a lead byte without its
      // continuation bytes is shown as a replacement character.
      const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      std::size_t n = 1;
      while (n < length && continuation(i + n)) ++n;
      if (n == length && b == 0xC2 && at(i + 1) <= 0x9F) return true;
      i += n == length ? length : 1;
    } else if (b >= 0x80 && b <= 0x9F) {
      return true;  // a C1 control to a terminal that reads 8-bit controls
    } else if (b >= 0xA0) {
      ++i;  // no control in any reading
    } else {
      return true;
    }
  }
  return false;
}

ExportResult ExportDesign(const ExportRequest& request) {
  const WriterRow* row = FindWriterByExportName(request.format);
  if (row == nullptr) return Failure("unknown format '" + request.format + "'");

  std::string error;
  std::optional<Design> loaded = DesignFromFile(request.design_path, error);
  if (!loaded) return Failure(error);

  const std::optional<std::string> typed_name = ProgramNameFor(request.design_path);
  if (!typed_name)
    return Failure("cannot export " + request.design_path +
                   ": its name holds a character the Save menu cannot take; rename the file");
  const std::string& program_name = *typed_name;
  if (const auto why = NameThePromptWouldChange(program_name))
    return Failure("cannot export " + request.design_path + ": " + *why + "; rename the file");
  if (std::string refusal = RefusalOfName(program_name); !refusal.empty()) return Failure(std::move(refusal));

  // The design as L leaves it in the editor, so the builder sees what the Save menu's sees.
  Design& design = *loaded;
  design.CurFore = kForeAfterLoad;
  if (row->NarrowsRows()) TrimUsedRows(design);
  const WriterInput input{design, program_name, AnswersFor(*row, request), request.first_row,
                          request.last_row};
  GeneratedFile file = row->build(input);
  if (!file.refusal.empty()) return Failure(std::move(file.refusal));

  ExportResult result;
  result.ok = true;
  result.bytes = std::move(file.bytes);
  result.file_name = FileNameWithDefault(std::string_view(program_name), row->extension);
  result.for_terminal = row->for_terminal;
  return result;
}

int RunExport(const ExportRequest& request, std::FILE* out, std::FILE* err) {
  const ExportResult result = ExportDesign(request);
  if (!result.ok) {
    std::fprintf(err, "velmscreen: %s\n", result.error.c_str());
    return 1;
  }
  if (request.output == "-") {
    if (::isatty(::fileno(out)) == 1 && RefusedForTerminal(request, result, "standard output", err)) return 1;
    const bool written = std::fwrite(result.bytes.data(), 1, result.bytes.size(), out) == result.bytes.size() &&
                         std::fflush(out) == 0;
    if (!written) {
      std::fprintf(err, "velmscreen: cannot write standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  const std::string path = request.output.empty()
                               ? HostPathIn(fs::path(request.design_path).parent_path().string(), result.file_name)
                               : request.output;
  // As in the Save menu, no output takes the place of a design file.
  if (IsDesignFileName(path)) {
    std::fprintf(err, "velmscreen: cannot write %s: a design file is not replaced by an export\n",
                 path.c_str());
    return 1;
  }
  // A converted picture or text is never written over the file it came from.
  std::error_code same_error;
  const bool converted = IsAnsiScreenPath(request.design_path) || IsTextPath(request.design_path);
  if (converted && fs::equivalent(path, request.design_path, same_error)) {
    std::fprintf(err, "velmscreen: cannot write %s: it is the file being exported; name another with -o\n",
                 path.c_str());
    return 1;
  }
  if (IsTerminal(path) && RefusedForTerminal(request, result, path, err)) return 1;
  FileError error;
  if (!WriteHostFile(path, result.bytes, &error, RefuseDesignFile)) {
    std::fprintf(err, "velmscreen: cannot write %s: %s\n", path.c_str(), error.reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace velm
