#include "app/export.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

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

// The design file's bytes, no more than L would take, so a pipe or a device that never ends
// (/dev/zero) stops too.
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
    error = path + ": too large for a design file";
    return std::nullopt;
  }
  return bytes;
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

}  // namespace

ExportResult ExportDesign(const ExportRequest& request) {
  const WriterRow* row = FindWriterByExportName(request.format);
  if (row == nullptr) return Failure("unknown format '" + request.format + "'");

  std::string error;
  const std::optional<std::string> bytes = ReadDesignBytes(request.design_path, error);
  if (!bytes) return Failure(error);
  DesignFileRead read = ReadDesignFile(*bytes);
  if (!read.ok) return Failure(request.design_path + ": " + read.reason);

  const std::optional<std::string> typed_name = ProgramNameFor(request.design_path);
  if (!typed_name)
    return Failure("cannot export " + request.design_path +
                   ": its name holds a character the Save menu cannot take; rename the file");
  const std::string& program_name = *typed_name;
  if (const auto why = NameThePromptWouldChange(program_name))
    return Failure("cannot export " + request.design_path + ": " + *why + "; rename the file");
  if (std::string refusal = RefusalOfName(program_name); !refusal.empty()) return Failure(std::move(refusal));

  // The design as L leaves it in the editor, so the builder sees what the Save menu's sees.
  Design& design = read.loaded.design;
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
                               ? (fs::path(request.design_path).parent_path() / HostSpelling(result.file_name)).string()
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
