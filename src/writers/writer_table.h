#pragma once
// The table of writers: every output the Save menu offers (but F, the design file) and every
// format the command-line export knows is one row here. A row says how the writer is reached
// (its Save-menu key, its export name), how its file is named (the extension), what it asks
// (yes/no questions, each with the export option that answers no), the builder that makes the
// whole file from the design and the answers, and what the MessageLine keeps once the file is
// written.
//
// The Save menu (save_menu.h) asks a row's questions on the MessageLine and writes the file;
// the export (app/export.h) answers them from its options and writes the bytes where it is
// told. Both call the same builder, so they write the same bytes. Adding a writer is one row
// in writer_table.cpp and one builder: a function from WriterInput to GeneratedFile.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

// A yes/no question a writer asks before it builds its file.
struct WriterQuestion {
  std::string_view prompt;  // as the MessageLine asks it, "Do you want color? (Y/N) "
  std::string_view option;  // the export option that answers no, "--no-color"
  std::string_view alias;   // another spelling of the option, or empty
};

inline constexpr WriterQuestion kColourQuestion{"Do you want color? (Y/N) ", "--no-color",
                                                "--no-colour"};
inline constexpr WriterQuestion kFastScreensQuestion{"Do you want fast screens? (Y/N): ",
                                                     "--no-fast-screens", ""};
inline constexpr WriterQuestion kClearScreenQuestion{
    "Do you want a Clear Screen at the beginning? (Y/N) ", "--no-clear-screen", ""};

// The question's own words, without the "(Y/N)" mark: "Do you want color?".
std::string_view QuestionText(const WriterQuestion& question);

// The answers given to a writer's questions. A question is answered yes unless it was
// answered no; questions are told apart by their option.
class WriterAnswers {
 public:
  void Set(const WriterQuestion& question, bool yes);
  bool Yes(const WriterQuestion& question) const;

 private:
  std::vector<std::string_view> declined_;  // the options of the questions answered no
};

// What a builder works from.
struct WriterInput {
  // The design, its used rows already narrowed when the row asks for it (narrows_rows).
  const Design& design;
  // The name typed at the Save menu, upper-cased: the base of the file name and, for some
  // writers, of the program's own name.
  std::string_view program_name;
  WriterAnswers answers;
  // The rows a picture shows.
  int first_row = 1;
  int last_row = 24;
};

// Makes the whole file, or says in GeneratedFile::refusal why it cannot be made.
using WriterBuilder = GeneratedFile (*)(const WriterInput& input);

// What the MessageLine shows once the file is written: cleared, or still the "Creating NAME"
// message (each writer keeps its own habit here).
enum class MessageAfterWriting { Cleared, CreatingKept };

struct WriterRow {
  std::uint8_t menu_key = 0;        // the Save menu's key, upper case; 0: the export's only
  std::string_view extension;       // added to a name without a dot, ".PAS"
  std::string_view export_name;     // as --export takes it; empty: the Save menu's only
  std::string_view summary;         // for --help: "Turbo Pascal program"
  // Shown on the MessageLine when the menu hands over, just before the used rows are
  // narrowed to those with content; empty: neither (the used area is written as it stands).
  std::string_view menu_message;
  std::vector<WriterQuestion> questions;  // asked in this order
  WriterBuilder build = nullptr;
  MessageAfterWriting message_after = MessageAfterWriting::Cleared;
  // The file is made to be shown on a terminal: its escape sequences (ESC [ ...) are the
  // writer's own, the design's bytes never form one, so the export may send them to one.
  bool for_terminal = false;

  bool NarrowsRows() const { return !menu_message.empty(); }
};

// Every writer, in the order --help lists them. The span holds until the table changes.
std::span<const WriterRow> Writers();
// The row for a Save-menu key (either case) or an export name; nothing when there is none.
const WriterRow* FindWriterByKey(std::uint8_t key);
const WriterRow* FindWriterByExportName(std::string_view name);
// The question whose option (or its alias) is `option`, among all writers' questions.
const WriterQuestion* FindQuestionByOption(std::string_view option);

// A writer added to the table for as long as this object lives, after the built-in ones
// (for a test, or a writer that is not always there).
class RegisteredWriter {
 public:
  explicit RegisteredWriter(WriterRow row);
  ~RegisteredWriter();
  RegisteredWriter(const RegisteredWriter&) = delete;
  RegisteredWriter& operator=(const RegisteredWriter&) = delete;

 private:
  std::uint8_t menu_key_;
  std::string export_name_;
};

// Keeps what follows the last colon: A:DEMO gives DEMO, C:\WORK\DEMO gives \WORK\DEMO.
// The Pascal, dBASE and ANSI writers leave ProgramName so after a save.
void StripColon(std::string& text);

// Why a name may not be written by any writer (only F writes a design file), or empty.
std::string RefusalOfName(std::string_view program_name);

}  // namespace velm
